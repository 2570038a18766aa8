// How an own --output FORMAT's steps are written: inline, for the plain
// way's loop as for OutputPlan itself.
#ifndef PARSE_DATE_OUTPUT_STEPS_H
#define PARSE_DATE_OUTPUT_STEPS_H

#include <cstddef>
#include <cstring>

#include "compiler_hints.h"
#include "digit_pairs.h"
#include "output_plan.h"

namespace parse_date {
namespace output_steps {

// The widest a directive writes: %c, or %Z's abbreviation, which is longer
// only in a zone no database has; a longer one goes to strftime.
inline constexpr std::size_t directiveLimit = 24;

// Names in sixteen bytes each, copied whole and cut to their length: the
// line's room has the slack.
struct Name {
    char text[16];
    std::size_t length;
};

inline constexpr Name weekdayNames[7] = {{"Sunday", 6},    {"Monday", 6},   {"Tuesday", 7},
                                         {"Wednesday", 9}, {"Thursday", 8}, {"Friday", 6},
                                         {"Saturday", 8}};
inline constexpr Name monthNames[12] = {{"January", 7}, {"February", 8}, {"March", 5},
                                        {"April", 5},   {"May", 3},      {"June", 4},
                                        {"July", 4},    {"August", 6},   {"September", 9},
                                        {"October", 7}, {"November", 8}, {"December", 8}};
// What write() may put down past a line's last byte.
inline constexpr std::size_t slack = 16;

inline char* putName(char* c, const Name& name, std::size_t length) {
    std::memcpy(c, name.text, sizeof name.text);
    return c + length;
}

// Two digits of 0-99, or more digits of a larger value, as %d writes it.
inline char* putTwo(char* c, int value) {
    if (value >= 0 && value < 100) return putDigitPair(c, value);
    char digits[12];
    int n = 0;
    unsigned magnitude =
        value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *c++ = '-';
    while (n > 0)
        *c++ = digits[--n];
    return c;
}

// A blank for the tens of a value below 10, as %e and %k write it.
inline char* putSpaced(char* c, int value) {
    if (value >= 0 && value < 10) {
        c[0] = ' ';
        c[1] = static_cast<char>('0' + value);
        return c + 2;
    }
    return putTwo(c, value);
}

// As many digits as the value has, and a minus sign: %Y, %G, %C, %s.
inline char* putNumber(char* c, long long value) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    while (magnitude >= 100) {
        const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        digits[n++] = digitPairTable.at[pair + 1];
        digits[n++] = digitPairTable.at[pair];
    }
    if (magnitude >= 10) {
        const auto pair = static_cast<std::size_t>(magnitude) * 2;
        digits[n++] = digitPairTable.at[pair + 1];
        digits[n++] = digitPairTable.at[pair];
    } else {
        digits[n++] = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *c++ = '-';
    while (n > 0)
        *c++ = digits[--n];
    return c;
}

// `value` in at least `width` digits, zeros first.
inline char* putPadded(char* c, unsigned long long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *c++ = digits[--n];
    return c;
}

inline char* putText(char* c, const char* text, std::size_t length) {
    std::memcpy(c, text, length);
    return c + length;
}

inline bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The ISO 8601 week and its year of a date, from its year, its day of the
// year and its weekday: week 1 holds the year's first Thursday.
inline void isoWeekOf(int year, int dayOfYear, int weekday, int& week, int& weekYear) {
    const int fromMonday = (weekday + 6) % 7;
    week = (dayOfYear - fromMonday + 10) / 7;
    weekYear = year;
    // The weekday of January 1 (0 for Monday), and whether its year has 53
    // weeks: it starts on a Thursday, or a leap year on a Wednesday.
    const int januaryFirst = ((fromMonday - dayOfYear) % 7 + 7) % 7;
    const auto longYear = [](int first, bool leap) { return first == 3 || (leap && first == 2); };
    if (week < 1) {
        const int previous = year - 1;
        const int days = isLeap(previous) ? 366 : 365;
        const int previousFirst = ((januaryFirst - days) % 7 + 7) % 7;
        week = longYear(previousFirst, isLeap(previous)) ? 53 : 52;
        weekYear = previous;
    } else if (week == 53 && !longYear(januaryFirst, isLeap(year))) {
        week = 1;
        weekYear = year + 1;
    }
}

} // namespace output_steps

KORVANE_TIMESTAMPS_INLINE char* OutputPlan::writeInRange(char* at, const tm& fields,
                                                         const OutputExtras& extras) const {
    using namespace output_steps;
    if (readsAbbreviation_ && extras.abbreviation.size() > directiveLimit) return nullptr;
    // Copies the bytes written cannot be taken to overwrite: the compiler
    // reads them once, not after every byte.
    const tm t = fields;
    const Piece* const first = pieces_.data();
    const Piece* const end = first + pieces_.size();
    const char* const literals = literals_.data();
    const Instant instant = extras.instant;
    const int zoneOffset = extras.offset;
    char* c = at;
    const int year = t.tm_year + 1900;
    int isoWeek = 0;
    int isoYear = 0;
    for (const Piece* next = first; next != end; ++next) {
        const Piece piece = *next;
        switch (piece.step) {
        case Step::literal:
            break;
        case Step::clock:
            c = putDigitPair(c, t.tm_hour);
            *c++ = ':';
            c = putDigitPair(c, t.tm_min);
            *c++ = ':';
            c = putDigitPair(c, t.tm_sec);
            break;
        case Step::weekdayName:
            c = putName(c, weekdayNames[t.tm_wday], weekdayNames[t.tm_wday].length);
            break;
        case Step::weekdayAbbreviation:
            c = putName(c, weekdayNames[t.tm_wday], 3);
            break;
        case Step::monthName:
            c = putName(c, monthNames[t.tm_mon], monthNames[t.tm_mon].length);
            break;
        case Step::monthAbbreviation:
            c = putName(c, monthNames[t.tm_mon], 3);
            break;
        case Step::century:
            c = putNumber(c, year / 100);
            break;
        case Step::day:
            c = putTwo(c, t.tm_mday);
            break;
        case Step::daySpaced:
            c = putSpaced(c, t.tm_mday);
            break;
        case Step::isoYear:
        case Step::isoYearOfCentury:
        case Step::isoWeek:
            if (isoWeek == 0) isoWeekOf(year, t.tm_yday, t.tm_wday, isoWeek, isoYear);
            c = piece.step == Step::isoWeek   ? putTwo(c, isoWeek)
                : piece.step == Step::isoYear ? putNumber(c, isoYear)
                                              : putTwo(c, (isoYear % 100 + 100) % 100);
            break;
        case Step::hour:
            c = putTwo(c, t.tm_hour);
            break;
        case Step::hourSpaced:
            c = putSpaced(c, t.tm_hour);
            break;
        case Step::hour12:
            c = putTwo(c, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
            break;
        case Step::hour12Spaced:
            c = putSpaced(c, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
            break;
        case Step::dayOfYear:
            c = putPadded(c, static_cast<unsigned>(t.tm_yday + 1), 3);
            break;
        case Step::month:
            c = putTwo(c, t.tm_mon + 1);
            break;
        case Step::minute:
            c = putTwo(c, t.tm_min);
            break;
        case Step::meridiem:
            c = putText(c, t.tm_hour < 12 ? "AM" : "PM", 2);
            break;
        case Step::meridiemLower:
            c = putText(c, t.tm_hour < 12 ? "am" : "pm", 2);
            break;
        case Step::second:
            c = putTwo(c, t.tm_sec);
            break;
        case Step::weekdayFromMonday:
            *c++ = static_cast<char>('0' + (t.tm_wday == 0 ? 7 : t.tm_wday));
            break;
        case Step::weekOfYearFromSunday:
            c = putTwo(c, (t.tm_yday + 7 - t.tm_wday) / 7);
            break;
        case Step::weekday:
            *c++ = static_cast<char>('0' + t.tm_wday);
            break;
        case Step::weekOfYearFromMonday:
            c = putTwo(c, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7);
            break;
        case Step::yearOfCentury:
            c = putTwo(c, year % 100);
            break;
        case Step::year:
            if (year >= 1000) {
                c = putDigitPair(putDigitPair(c, year / 100), year % 100);
            } else {
                c = putNumber(c, year);
            }
            break;
        case Step::epochSeconds:
            c = putNumber(c, instant.seconds);
            break;
        case Step::offset: {
            const int magnitude = zoneOffset < 0 ? -zoneOffset : zoneOffset;
            *c++ = zoneOffset < 0 ? '-' : '+';
            c = putDigitPair(putDigitPair(c, magnitude / 3600), magnitude / 60 % 60);
            // An offset with seconds (read as -01:30:30) keeps them.
            if (magnitude % 60 != 0) c = putTwo(c, magnitude % 60);
            break;
        }
        case Step::abbreviation:
            c = putText(c, extras.abbreviation.data(), extras.abbreviation.size());
            break;
        case Step::fraction:
            if (instant.fractionDigits == 0) {
                *c++ = '0';
            } else {
                c = putPadded(c, instant.fraction, instant.fractionDigits);
            }
            break;
        }
        // The store has the slack after its last literal too.
        if (piece.length <= slack) {
            std::memcpy(c, literals + piece.at, slack);
        } else {
            std::memcpy(c, literals + piece.at, piece.length);
        }
        c += piece.length;
    }
    return c;
}

} // namespace parse_date

#endif // PARSE_DATE_OUTPUT_STEPS_H
