// The readers of the layer's own directives. Each takes the text at `at`
// (NUL-terminated) and returns the position after what it read, or null.
#ifndef KORVANE_TIMESTAMPS_FIELD_READERS_H
#define KORVANE_TIMESTAMPS_FIELD_READERS_H

#include <cstdint>
#include <cstring>

#include "compiler_hints.h"
#include "instant.h"

namespace korvane::timestamps {

class TimeZone;

// What the layer's directives read, beside the record. Packed: a parse
// zeroes one per text, and a larger record is cleared with a slow string
// instruction.
struct ExtraFields {
    bool hasOffset = false;
    bool offsetFromNumber = false; // %z read it, so a zone name does not
    bool hasEpoch = false;
    bool epochNegative = false; // a minus was read: "-0" is below zero too
    std::int8_t week = -1;      // %U, %W or %V: 0 to 53, or -1
    char weekRule = 0;          // which of them read it
    std::uint8_t zoneNameLength = 0;
    // A %p read before any hour: 1 for AM, 2 for PM; applied to the hour
    // once the whole format is read.
    std::uint8_t meridiem = 0;
    std::uint8_t fractionDigits = 0; // 0: no fraction read
    // What %Z read is a zone's abbreviation (CET), which the caller's zone
    // must have at the time read; no offset is read with it.
    bool abbreviation = false;
    std::int16_t isoYear = 0;        // %G
    int offsetSeconds = 0;           // east of UTC, -86399 to 86399
    int offsetMicroseconds = 0;      // the offset's fraction of a second, signed as it
    std::uint32_t fraction = 0;      // the digits' value: "050" is 50
    long long epoch = 0;
    // What %Z read, kept beside the offset: "UTC" in "+0100 UTC" names it.
    const char* zoneName = nullptr;
    // The zone %Z named (US/Pacific), whose local time the text is, unless
    // an offset was read too; null for UTC, GMT and Z.
    const TimeZone* zone = nullptr;
};

// The 1 to 6 digits of an offset's fraction of a second, as microseconds;
// out of line, as almost no offset has one.
const char* readOffsetFraction(const char* at, int& microseconds);

// %z: "Z" (or "z", as RFC 3339 allows), or a sign and hh, hhmm, hh:mm,
// hhmmss or hh:mm:ss, the seconds with a fraction of 1 to 6 digits, under
// 24:00: an offset is less than a day, and +24:00 would silently move a time
// by one. Seconds keep the separator the minutes had.
const char* readOffsetGeneral(const char* at, ExtraFields& fields);

// An offset of whole minutes, signed by `sign` ('+' or '-'), whose hours
// and minutes are at `hours` and `minutes`: what readOffsetGeneral makes of
// it, and `after`; null out of range.
inline const char* storeOffset(char sign, const char* hours, const char* minutes,
                               const char* after, ExtraFields& fields) {
    const int hh = (hours[0] - '0') * 10 + (hours[1] - '0');
    const int mm = (minutes[0] - '0') * 10 + (minutes[1] - '0');
    if (hh > 23 || mm > 59) return nullptr;
    fields.hasOffset = true;
    fields.offsetFromNumber = true;
    fields.offsetSeconds = (sign == '-' ? -1 : 1) * (hh * 3600 + mm * 60);
    fields.offsetMicroseconds = 0;
    return after;
}

// The same, with its two usual forms read inline, as a column of timestamps
// reads one a value: "+hhmm" and "+hh:mm" with nothing after them that
// could be seconds.
inline const char* readOffset(const char* at, ExtraFields& fields) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if ((at[0] == '+' || at[0] == '-') && digit(at[1]) && digit(at[2])) {
        const char* minutes = at[3] == ':' ? at + 4 : at + 3;
        const char* after = minutes + 2;
        if (digit(minutes[0]) && digit(minutes[1]) && !digit(*after) && *after != ':') {
            return storeOffset(at[0], at + 1, minutes, after, fields);
        }
    }
    return readOffsetGeneral(at, fields);
}

// The same on a text whose bytes up to `end` may be read: "+hhmm" with its
// four digits checked at once, as CLF and RFC 2822 write an offset.
KORVANE_TIMESTAMPS_INLINE const char* readOffsetWithin(const char* at, const char* end,
                                                   ExtraFields& fields) {
    if (end - at >= 5 && (at[0] == '+' || at[0] == '-')) {
        std::uint32_t word;
        std::memcpy(&word, at + 1, sizeof word);
        // Each byte less '0', or plus 0x76, sets its top bit unless it is a
        // digit; a borrow or carry only adds a refusal.
        constexpr std::uint32_t ones = 0x01010101U;
        const bool digits =
            ((word | (word - '0' * ones) | (word + (0x7F - '9') * ones)) & (0x80 * ones)) == 0;
        const char next = at[5];
        if (digits && !(next >= '0' && next <= '9') && next != ':') {
            return storeOffset(at[0], at + 1, at + 3, at + 5, fields);
        }
    }
    return readOffset(at, fields);
}

// %Z: "UTC", "GMT", "UT" or "Z", a whole word, as offset zero; RFC 2822's
// names of North American zones (EST, EDT, CST, CDT, MST, MDT, PST, PDT) as
// the offset it gives each; or a name of the tz database (US/Pacific,
// Europe/Paris, Japan), whose local time the text is. Other abbreviations
// name no single offset (IST is three) and are refused, as is any word of
// capitals alone. An offset %z read stays: "+0100 UTC" is
// an hour east of UTC, whichever comes first.
// Under `abbreviations`, a zone's abbreviation (zoneAbbreviationLength) is
// read too, as `abbreviation`, for the caller to check against its zone.
const char* readZoneName(const char* at, ExtraFields& fields, bool abbreviations);
inline const char* readZoneName(const char* at, ExtraFields& fields) {
    return readZoneName(at, fields, false);
}

// The length of the zone's abbreviation at `at`, before `end`: 2 to 5
// capitals ending in T (CET, CEST, PDT, AEST) short of common words that end
// so (GET, POST, START), or one of the few that end otherwise (MSK); 0 for
// anything else, log levels (INFO, ERROR) among them.
std::size_t zoneAbbreviationLength(const char* at, const char* end);

// A number as the library reads one: at most as many digits as `highest`
// has, no digit taken once it would pass `highest`, and then in range.
const char* readBoundedNumber(const char* at, int lowest, int highest, int& value);

// %U, %W (0-53) and %V (1-53, and 0, as datetime takes it): the week
// number, kept with the rule that counts it.
const char* readWeekNumber(const char* at, char rule, ExtraFields& fields);

// %G: the ISO year, 0-9999 in one to four digits, as %Y.
const char* readIsoYear(const char* at, ExtraFields& fields);

// %u: the ISO weekday, 1 (Monday) to 7 (Sunday), stored as tm_wday is, so
// that the last weekday read wins, whichever directive read it.
const char* readIsoWeekday(const char* at, int& weekday);

// %f: one to nine digits.
const char* readFraction(const char* at, ExtraFields& fields);

// The same, on a text whose bytes up to `end` may be read: one to seven
// digits read at once from an eight-byte word, which is what most fractions
// are; more go through readFraction.
inline const char* readFractionWithin(const char* at, const char* end, ExtraFields& fields) {
    if (end - at < 8) return readFraction(at, fields);
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    // The top bit of a byte is set where the byte is below '0', above '9'
    // or above 127; a borrow or carry only reaches bytes after the first
    // such byte, which are not read.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t notDigit =
        (word | (word - '0' * ones) | (word + (0x7F - '9') * ones)) & (0x80 * ones);
    if (notDigit == 0) return readFraction(at, fields);
    const int digits = __builtin_ctzll(notDigit) / 8;
    if (digits == 0) return nullptr;
    // The digits moved to the top bytes, zeros below them: an eight-digit
    // number with the same value, read pairs, then fours, then all.
    std::uint64_t value = (word - '0' * ones) << (8 * (8 - digits));
    value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FFULL;
    value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFFULL;
    value = (value * 10000 + (value >> 32)) & 0xFFFFFFFFULL;
    fields.fraction = static_cast<std::uint32_t>(value);
    fields.fractionDigits = static_cast<std::uint8_t>(digits);
    return at + digits;
}

// readFraction on a text that ends at `end`, with nothing read past it:
// what readFraction gives on the same bytes with a NUL after them.
KORVANE_TIMESTAMPS_INLINE const char* readFractionBounded(const char* at, const char* end, ExtraFields& fields) {
    // With nine bytes readFraction stops of itself, at its ninth digit.
    if (end - at >= 9) return readFractionWithin(at, end, fields);
    std::uint32_t value = 0;
    int digits = 0;
    for (; at + digits < end && digits < 9 && at[digits] >= '0' && at[digits] <= '9'; ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(at[digits] - '0');
    }
    if (digits == 0) return nullptr;
    fields.fraction = value;
    fields.fractionDigits = static_cast<std::uint8_t>(digits);
    return at + digits;
}

// %z as the last bytes of a text that ends at `end`, in the forms most
// texts write it ("Z", "+hh", "+hhmm", "+hh:mm"), read with nothing past
// `end`: `end` as readOffset gives it on the same bytes with a NUL after
// them. Null for any other text, which readOffset then reads on a copy.
KORVANE_TIMESTAMPS_INLINE const char* readFinalOffset(const char* at, const char* end, ExtraFields& fields) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::ptrdiff_t size = end - at;
    if (size == 1) return *at == 'Z' || *at == 'z' ? readOffsetGeneral(at, fields) : nullptr;
    if (size < 3 || (at[0] != '+' && at[0] != '-') || !digit(at[1]) || !digit(at[2])) {
        return nullptr;
    }
    switch (size) {
    case 3:
        return storeOffset(at[0], at + 1, "00", end, fields);
    case 5:
        return digit(at[3]) && digit(at[4]) ? storeOffset(at[0], at + 1, at + 3, end, fields)
                                            : nullptr;
    case 6:
        return at[3] == ':' && digit(at[4]) && digit(at[5])
                   ? storeOffset(at[0], at + 1, at + 4, end, fields)
                   : nullptr;
    default:
        return nullptr;
    }
}

// %s: an optional minus and digits, within the years 0-9999.
const char* readEpoch(const char* at, ExtraFields& fields);

// The same with at least `minDigits` digits.
const char* readEpochDigits(const char* at, ExtraFields& fields, int minDigits);

// %Q: an epoch in seconds (10 digits), milliseconds (13), microseconds (16)
// or nanoseconds (19), told apart by their number, as JSON logs write them:
// 2001-09-09 to 2286-11-20 (to 2262-04-11 in nanoseconds, the most 64 bits
// hold). The part below the second is the fraction.
const char* readSubsecondEpoch(const char* at, ExtraFields& fields);

// %@: a TAI64N label, "@" and 16 hexadecimal digits of a TAI64 label, then 8
// of nanoseconds, read as tai64nlocal reads it: the label less 2^62 + 10 is
// the seconds since the epoch. The 10 is TAI's lead on UTC in 1972, which
// the writers (tai64n) add to the system's clock; the leap seconds since
// are not counted by either side, so the time read is the clock's.
const char* readTai64n(const char* at, ExtraFields& fields);

// The instant %s read, with the fraction %f read: the fraction belongs to
// the number, so "-1.25" is -2 and .75, and "-0.75" is -1 and .25.
Instant epochInstant(const ExtraFields& fields);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FIELD_READERS_H
