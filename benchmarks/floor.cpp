/*
 * Reads dates with one hard-coded function per text layout, each taking bytes at fixed offsets and
 * storing them in the caller's tm. floorParserFor picks the function by case name, and the caller
 * then uses the returned pointer directly. The checks run left to right and stop at the first
 * mismatch, so a text that ends early fails at its terminator and nothing beyond it is read.
 * Fields stored before a mismatch stay in the record.
 */
#include "floor.h"

#include <cstdint>
#include <cstring>

namespace bench {
namespace {

// Fixed positions, digits checked, no range checks but the month's.
inline bool digits2(const char* s, int& value) {
    // The unsigned subtraction wraps for bytes below '0', so one comparison rejects both sides of
    // the digit range: '/' gives a huge value, ':' gives 10.
    const unsigned a = static_cast<unsigned char>(s[0]) - unsigned{'0'};
    if (a > 9) return false;
    const unsigned b = static_cast<unsigned char>(s[1]) - unsigned{'0'};
    if (b > 9) return false;
    value = static_cast<int>(a * 10 + b);
    return true;
}

inline bool digits4(const char* s, int& value) {
    int high = 0;
    int low = 0;
    // The second pair is read only once the first two bytes proved to be digits; "2021" gives 20 *
    // 100 + 21.
    if (!digits2(s, high) || !digits2(s + 2, low)) return false;
    value = high * 100 + low;
    return true;
}

constexpr std::uint32_t pack3(char a, char b, char c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8U |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16U;
}

inline std::uint32_t pack3(const char* s) {
    return pack3(s[0], s[1], s[2]);
}

// Takes 1 to 12 and stores 0 to 11; a 13 is refused with tm_mon left as it was.
inline bool month(int number, tm* t) {
    if (number < 1 || number > 12) return false;
    t->tm_mon = number - 1;
    return true;
}

inline bool time6(const char* s, tm* t) { // HH:MM:SS
    return digits2(s, t->tm_hour) && s[2] == ':' && digits2(s + 3, t->tm_min) && s[5] == ':' &&
           digits2(s + 6, t->tm_sec);
}

// "2021-03-07 14:05:09"
bool iso(const char* s, tm* t) {
    int year = 0;
    int mon = 0;
    if (!digits4(s, year) || s[4] != '-' || !digits2(s + 5, mon) || !month(mon, t) || s[7] != '-' ||
        !digits2(s + 8, t->tm_mday) || s[10] != ' ' || !time6(s + 11, t)) {
        return false;
    }
    t->tm_year = year - 1900;
    return true;
}

// "Sun, 07 Mar 2021 14:05:09"
bool rfc(const char* s, tm* t) {
    static constexpr std::uint32_t days[7] = {
        pack3('S', 'u', 'n'), pack3('M', 'o', 'n'), pack3('T', 'u', 'e'), pack3('W', 'e', 'd'),
        pack3('T', 'h', 'u'), pack3('F', 'r', 'i'), pack3('S', 'a', 't')};
    static constexpr std::uint32_t months[12] = {
        pack3('J', 'a', 'n'), pack3('F', 'e', 'b'), pack3('M', 'a', 'r'), pack3('A', 'p', 'r'),
        pack3('M', 'a', 'y'), pack3('J', 'u', 'n'), pack3('J', 'u', 'l'), pack3('A', 'u', 'g'),
        pack3('S', 'e', 'p'), pack3('O', 'c', 't'), pack3('N', 'o', 'v'), pack3('D', 'e', 'c')};
    // pack3 reads three bytes unconditionally, so a terminator among them must be ruled out first.
    if (s[0] == '\0' || s[1] == '\0' || s[2] == '\0') return false;
    const std::uint32_t day = pack3(s);
    int wday = 0;
    while (wday < 7 && days[wday] != day)
        ++wday;
    // wday reaches 7 when no name matched. The name is not compared with the date.
    if (wday == 7 || s[3] != ',' || s[4] != ' ' || !digits2(s + 5, t->tm_mday) || s[7] != ' ') {
        return false;
    }
    if (s[8] == '\0' || s[9] == '\0' || s[10] == '\0') return false;
    const std::uint32_t name = pack3(s + 8);
    int mon = 0;
    while (mon < 12 && months[mon] != name)
        ++mon;
    int year = 0;
    if (mon == 12 || s[11] != ' ' || !digits4(s + 12, year) || s[16] != ' ' || !time6(s + 17, t)) {
        return false;
    }
    t->tm_wday = wday;
    t->tm_mon = mon;
    t->tm_year = year - 1900;
    return true;
}

// "03/07/21 02:05:09 PM"
bool us12h(const char* s, tm* t) {
    int mon = 0;
    int year = 0;
    // The final test demands the terminator right after the M, so trailing text is refused here,
    // unlike in the other parsers.
    if (!digits2(s, mon) || !month(mon, t) || s[2] != '/' || !digits2(s + 3, t->tm_mday) ||
        s[5] != '/' || !digits2(s + 6, year) || s[8] != ' ' || !time6(s + 9, t) || s[17] != ' ' ||
        (s[18] != 'A' && s[18] != 'P') || s[19] != 'M' || s[20] != '\0') {
        return false;
    }
    // Two-digit years pivot at 68: 21 becomes 121 (2021), while 69 stays 69 (1969).
    t->tm_year = year <= 68 ? year + 100 : year;
    // Twelve must become 0 before the PM shift: 12 AM gives 0, 12 PM gives 12, 02 PM gives 14.
    if (t->tm_hour == 12) t->tm_hour = 0;
    if (s[18] == 'P') t->tm_hour += 12;
    return true;
}

// "2021-13-07": the iso date part.
bool isoDate(const char* s, tm* t) {
    int year = 0;
    int mon = 0;
    if (!digits4(s, year) || s[4] != '-' || !digits2(s + 5, mon) || !month(mon, t) || s[7] != '-' ||
        !digits2(s + 8, t->tm_mday)) {
        return false;
    }
    t->tm_year = year - 1900;
    return true;
}

} // namespace

FloorParser floorParserFor(const char* caseName) {
    if (std::strcmp(caseName, "iso") == 0) return iso;
    if (std::strcmp(caseName, "rfc") == 0) return rfc;
    if (std::strcmp(caseName, "us12h") == 0) return us12h;
    // Any name not matched above, "fail" included, gets the date-only parser.
    return isoDate;
}

} // namespace bench
