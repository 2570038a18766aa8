// Shared by the fuzz targets and the MSVC-ABI driver (C headers only): turns the fuzzer's bytes
// into a format and an input, and says which record fields a format may write.
#ifndef KORVANE_DATE_FUZZ_INPUT_H
#define KORVANE_DATE_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include "tm_record.h"

namespace fuzzing {

// Bytes before the first NUL are the format, bytes up to the next NUL (or
// the end) are the input, so dictionary words and seeds read naturally.
struct Split {
    const char* format;
    size_t formatLength;
    const char* input;
    size_t inputLength;
};

inline Split split(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = memchr(bytes, '\0', size);
    const size_t formatLength =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    const char* input = bytes + formatLength + (nul != nullptr ? 1 : 0);
    const size_t left = size - static_cast<size_t>(input - bytes);
    const void* inputNul = memchr(input, '\0', left);
    const size_t inputLength = inputNul != nullptr
                                   ? static_cast<size_t>(static_cast<const char*>(inputNul) - input)
                                   : left;
    return {bytes, formatLength, input, inputLength};
}

// Bit per field: sec, min, hour, mday, mon, year, wday, yday.
enum : unsigned {
    sec = 1,
    min = 2,
    hour = 4,
    mday = 8,
    mon = 16,
    year = 32,
    wday = 64,
    yday = 128
};

inline unsigned fieldsOf(char conversion) {
    switch (conversion) {
    case 'a':
    case 'A':
    case 'w':
        return wday;
    case 'b':
    case 'B':
    case 'h':
        return mon;
    case 'C':
    case 'Y':
    case 'y':
        return year;
    case 'c':
        return mon | mday | year | hour | min | sec;
    case 'D':
    case 'x':
        return mon | mday | year;
    case 'd':
    case 'e':
        return mday;
    case 'H':
    case 'k':
    case 'I':
    case 'l':
    case 'p':
        return hour;
    case 'j':
        return yday;
    case 'M':
        return min;
    case 'm':
        return mon;
    case 'R':
        return hour | min;
    case 'r':
    case 'T':
    case 'X':
        return hour | min | sec;
    case 'S':
        return sec;
    default:
        return 0;
    }
}

// Every field some directive of the format could write (an over-estimate: a
// directive the parse never reaches still counts).
inline unsigned writableFields(const char* format) {
    unsigned fields = 0;
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') continue;
        ++f;
        while (*f == 'E' || *f == 'O')
            ++f;
        if (*f == '\0') break;
        fields |= fieldsOf(*f);
    }
    return fields;
}

using testing_support::fillWithMarkers;

// True when `after` differs from `before` only in fields the format may
// write; tm_isdst, padding and platform members must keep every byte.
inline bool onlyWritableChanged(const tm& before, const tm& after, unsigned writable) {
    tm allowed = before;
    if (writable & sec) allowed.tm_sec = after.tm_sec;
    if (writable & min) allowed.tm_min = after.tm_min;
    if (writable & hour) allowed.tm_hour = after.tm_hour;
    if (writable & mday) allowed.tm_mday = after.tm_mday;
    if (writable & mon) allowed.tm_mon = after.tm_mon;
    if (writable & year) allowed.tm_year = after.tm_year;
    if (writable & wday) allowed.tm_wday = after.tm_wday;
    if (writable & yday) allowed.tm_yday = after.tm_yday;
    return memcmp(&allowed, &after, sizeof after) == 0;
}

} // namespace fuzzing

#endif // KORVANE_DATE_FUZZ_INPUT_H
