#include "calendar_names.h"

#include <cstring>

namespace DateParser {
namespace detail {

int matchCalendarName(const char* const* fullTable, const char* const* shortTable,
                      int count, const char*& cursor) noexcept {
    for (int i = 0; i < count; ++i) {
        const char* const candidates[2] = {fullTable[i], shortTable[i]};
        for (const char* name : candidates) {
            const std::size_t length = std::strlen(name);
            if (std::strncmp(cursor, name, length) == 0) {
                cursor += length;
                return i;
            }
        }
    }
    return noMatch;
}

namespace {

// Every short name is three letters, distinct within its table, and begins its
// full name. So the general rule (first index whose full, then short, name is a
// prefix) reduces to: find the one short name equal to the first three bytes,
// then take the full name if the input goes on to spell it.

constexpr unsigned packName(char a, char b, char c) noexcept {
    return static_cast<unsigned char>(a) | (static_cast<unsigned char>(b) << 8U) |
           (static_cast<unsigned>(static_cast<unsigned char>(c)) << 16U);
}

constexpr unsigned packName(const char* name) noexcept {
    return packName(name[0], name[1], name[2]);
}

// Packs the first three input bytes, or returns 0 when the input ends sooner;
// never reads past the terminator.
unsigned packInput(const char* cursor) noexcept {
    if (cursor[0] == '\0' || cursor[1] == '\0') {
        return 0;
    }
    return packName(cursor[0], cursor[1], cursor[2]);
}

// Moves past the full name if the input spells all of it, else past the short one.
void consumeName(const char* fullName, const char*& cursor) noexcept {
    const char* in = cursor + 3;
    const char* rest = fullName + 3;
    while (*rest != '\0' && *in == *rest) {
        ++in;
        ++rest;
    }
    cursor = (*rest == '\0') ? in : cursor + 3;
}

template <std::size_t Count>
int indexOfShortName(unsigned key, const char* const (&shortTable)[Count]) noexcept {
    for (int i = 0; i < static_cast<int>(Count); ++i) {
        if (packName(shortTable[i]) == key) {
            return i;
        }
    }
    return noMatch;
}

} // namespace

int matchDayName(const char*& cursor) noexcept {
    const int index = indexOfShortName(packInput(cursor), shortDayNames);
    if (index != noMatch) {
        consumeName(fullDayNames[index], cursor);
    }
    return index;
}

int matchMonthName(const char*& cursor) noexcept {
    const int index = indexOfShortName(packInput(cursor), shortMonthNames);
    if (index != noMatch) {
        consumeName(fullMonthNames[index], cursor);
    }
    return index;
}

int matchMeridian(const char* cursor) noexcept {
    if (std::strcmp(cursor, meridianNames[0]) == 0) {
        return 0;
    }
    if (std::strcmp(cursor, meridianNames[1]) == 0) {
        return 1;
    }
    return noMatch;
}

} // namespace detail
} // namespace DateParser
