/*
 * Turns pieces of timestamp text (zone names, numeric offsets, week fields, fractions and epochs)
 * into fields of a shared ExtraFields record. A reader that refuses its text returns null and
 * leaves the record as it was, because the fields are stored only after the checks pass. Zone
 * names go first to a short table of fixed offsets, then to the tz database, then, if the caller
 * allows, to the abbreviation rules. Epoch and fraction may come from separate readers, so
 * epochInstant has to run after both to join them with the right sign.
 */
#include "field_readers.h"

#include <cstddef>
#include <cstring>

#include "characters.h"
#include "zone_names.h"

namespace korvane::timestamps {

namespace {

// A name of the tz database: letters, digits and "/_+-", starting with a
// letter, and not capitals alone, which is how abbreviations are written.
const char* readZoneDatabaseName(const char* at, ExtraFields& fields) {
    if (!isLetter(*at)) return nullptr;
    const char* end = at;
    bool capitalsAlone = true;
    while (isLetter(*end) || isDigit(*end) || *end == '/' || *end == '_' || *end == '-' ||
           *end == '+') {
        // One lowercase letter, digit or sign is enough to clear this, so "EST5EDT" goes on to the
        // lookup while "CET" is refused without one.
        capitalsAlone = capitalsAlone && *end >= 'A' && *end <= 'Z';
        ++end;
    }
    const auto length = static_cast<std::size_t>(end - at);
    // The upper bound also keeps the length within the eight bits of zoneNameLength.
    if (capitalsAlone || length > 255) return nullptr;
    const TimeZone* zone = zoneNamed(at, length);
    if (zone == nullptr) return nullptr;
    fields.zone = zone;
    // This points into the text being read and has no terminator of its own: it is valid only with
    // zoneNameLength and while that text lives.
    fields.zoneName = at;
    fields.zoneNameLength = static_cast<std::uint8_t>(length);
    return end;
}

// The abbreviations read as an offset: UTC and Z, and the names RFC 2822
// gives one. Others are not: one abbreviation names several offsets (IST
// is India's, Ireland's and Israel's; CST China's and the US's) and a
// zone's changes its abbreviation with the seasons, so only a zone the
// caller names places the time.
struct NamedOffset {
    // Three letters and a NUL at most; shorter names are filled with NULs, which namedOffset
    // relies on when it indexes by length.
    char name[4];
    int hours; // east of UTC
};
constexpr NamedOffset namedOffsets[] = {
    {"Z", 0},    {"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"EST", -5}, {"EDT", -4},
    {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
};

// The length must be 0 to 3, as it indexes the four-byte name; readZoneName passes only 1 to 3.
const NamedOffset* namedOffset(const char* at, std::ptrdiff_t length) {
    for (const NamedOffset& named : namedOffsets) {
        // Rules out longer names before comparing: for "UT", the entry "UTC" has 'C' at index 2. A
        // shorter entry passes here but then differs at a letter or at its own NUL.
        if (named.name[length] != '\0') continue;
        bool same = true;
        for (std::ptrdiff_t i = 0; i < length && same; ++i) {
            same = named.name[i] == at[i];
        }
        if (same) return &named;
    }
    return nullptr;
}

// A word shorter than the length stops the loop at its NUL, which matches no capital, so nothing
// past the word is read.
bool isWord(const char* word, const char* at, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (word[i] != at[i]) return false;
    }
    return word[length] == '\0';
}

// Capitals ending in T that are words, not zones.
constexpr const char* wordsNotZones[] = {"GET",  "PUT",   "POST",  "SET",   "NOT",   "OUT",
                                         "EXIT", "WAIT",  "INIT",  "TEST",  "LIST",  "TEXT",
                                         "HOST", "REST",  "LAST",  "NEXT",  "BOOT",  "ROOT",
                                         "QUIT", "SENT",  "START", "ALERT", "RESET", "EVENT",
                                         "INPUT", "PRINT", "ABORT", "FIRST", "AT",    "IT"};
// Zones' abbreviations that do not end in T.
constexpr const char* zonesNotEndingInT[] = {"MSK", "MSD", "WIB", "WITA"};

} // namespace

std::size_t zoneAbbreviationLength(const char* at, const char* end) {
    const char* stop = at;
    while (stop < end && *stop >= 'A' && *stop <= 'Z') {
        ++stop;
    }
    const auto length = static_cast<std::size_t>(stop - at);
    // The run must be a whole word, so "CETx" and "CET1" give 0. The lower bound also guarantees
    // that stop[-1] below lies inside the text.
    if (length < 2 || length > 5 || (stop < end && (isLetter(*stop) || isDigit(*stop)))) {
        return 0;
    }
    if (stop[-1] != 'T') {
        // Log levels (INFO, ERROR) come here: most of them are told at once.
        if (*at != 'M' && *at != 'W') return 0;
        for (const char* zone : zonesNotEndingInT) {
            if (isWord(zone, at, length)) return length;
        }
        return 0;
    }
    for (const char* word : wordsNotZones) {
        if (isWord(word, at, length)) return 0;
    }
    return length;
}

namespace {

// Stores the name but neither a zone nor an offset, since the abbreviation alone settles neither.
const char* readAbbreviation(const char* at, ExtraFields& fields) {
    const std::size_t length = zoneAbbreviationLength(at, at + std::strlen(at));
    if (length == 0) return nullptr;
    fields.abbreviation = true;
    fields.zoneName = at;
    fields.zoneNameLength = static_cast<std::uint8_t>(length);
    return at + length;
}

} // namespace

const char* readZoneName(const char* at, ExtraFields& fields, bool abbreviations) {
    const char* end = at;
    // Four letters are enough to decide: the table's names have at most three, so a fourth letter
    // already means another kind of name.
    while (isLetter(*end) && end - at < 4) {
        ++end;
    }
    const auto length = end - at;
    const NamedOffset* named = length >= 1 && length <= 3 ? namedOffset(at, length) : nullptr;
    // "EST5EDT" is a name of the database, not EST.
    const bool zeroOnly = named != nullptr && named->hours == 0 && length != 2;
    // A digit may follow Z, UTC or GMT, which then end before it, but sends UT and the names with
    // a nonzero offset to the database lookup.
    if (named == nullptr || isLetter(*end) || (!zeroOnly && isDigit(*end))) {
        const char* stop = readZoneDatabaseName(at, fields);
        // The database comes first, so an abbreviation is tried only for text that names no zone
        // there.
        return stop != nullptr || !abbreviations ? stop : readAbbreviation(at, fields);
    }
    fields.hasOffset = true;
    // offsetFromNumber stays false here, and the numeric readers overwrite the offset without
    // looking, so a number wins in either order: "+0100 EST" and "EST +0100" both keep 3600.
    if (!fields.offsetFromNumber) fields.offsetSeconds = named->hours * 3600;
    fields.zoneName = at;
    fields.zoneNameLength = static_cast<std::uint8_t>(length);
    return end;
}

// Each digit is worth a tenth of the one before: "25" adds 200000 and 50000. The scale reaches
// zero after six digits, leaving a seventh unread. The result is added to, so the caller must
// start it at zero.
const char* readOffsetFraction(const char* at, int& microseconds) {
    int scale = 100000;
    for (; isDigit(*at) && scale > 0; ++at, scale /= 10) {
        microseconds += (*at - '0') * scale;
    }
    return at;
}

const char* readOffsetGeneral(const char* at, ExtraFields& fields) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (*at == 'Z' || *at == 'z') {
        fields.hasOffset = true;
        fields.offsetFromNumber = true;
        fields.offsetSeconds = 0;
        fields.offsetMicroseconds = 0;
        return at + 1;
    }
    // The tests run left to right and stop at the first failure, so a text ending early is not
    // read past its NUL.
    if ((*at != '+' && *at != '-') || !digit(at[1]) || !digit(at[2])) return nullptr;
    const int hours = (at[1] - '0') * 10 + (at[2] - '0');
    const char* c = at + 3;
    int minutes = 0;
    int seconds = 0;
    int microseconds = 0;
    const bool colon = *c == ':';
    const char* minuteDigits = colon ? c + 1 : c;
    // Minutes count only as a pair of digits. Otherwise the position stays after the hours, so
    // "+05:" reads as "+05" and leaves the colon to the caller.
    if (digit(minuteDigits[0]) && digit(minuteDigits[1])) {
        minutes = (minuteDigits[0] - '0') * 10 + (minuteDigits[1] - '0');
        c = minuteDigits + 2;
        const char* secondDigits = colon ? c + 1 : c;
        // Mixed separators end the offset after the minutes: "+01:0230" leaves "30", and
        // "+0102:30" leaves ":30".
        if ((!colon || *c == ':') && digit(secondDigits[0]) && digit(secondDigits[1])) {
            seconds = (secondDigits[0] - '0') * 10 + (secondDigits[1] - '0');
            c = secondDigits + 2;
            if (*c == '.' && digit(c[1])) c = readOffsetFraction(c + 1, microseconds);
        }
    }
    if (seconds > 59 || minutes > 59 || hours > 23) return nullptr;
    const int sign = *at == '-' ? -1 : 1;
    fields.hasOffset = true;
    fields.offsetFromNumber = true;
    // The sign covers the whole sum: "-05:30" gives -(18000 + 1800) = -19800. The microseconds
    // take it separately, since "-00:00:00.5" has zero seconds to carry it.
    fields.offsetSeconds = sign * (hours * 3600 + minutes * 60 + seconds);
    fields.offsetMicroseconds = sign * microseconds;
    return c;
}

const char* readBoundedNumber(const char* at, int lowest, int highest, int& value) {
    int width = 1;
    for (int h = highest; h >= 10; h /= 10) {
        ++width;
    }
    if (!isDigit(*at)) return nullptr;
    int read = 0;
    const char* c = at;
    // With a highest of 53, "537" gives 53 and leaves "7"; "60" gives 6 and leaves "0", as 60
    // would already pass 53; "54" is taken whole, then refused by the range check.
    for (; c - at < width && isDigit(*c) && (c == at || read * 10 <= highest); ++c) {
        read = read * 10 + (*c - '0');
    }
    if (read < lowest || read > highest) return nullptr;
    value = read;
    return c;
}

const char* readWeekNumber(const char* at, char rule, ExtraFields& fields) {
    int week = 0;
    const char* end = readBoundedNumber(at, 0, 53, week);
    if (end == nullptr) return nullptr;
    fields.week = static_cast<std::int8_t>(week);
    fields.weekRule = rule;
    return end;
}

const char* readIsoYear(const char* at, ExtraFields& fields) {
    int year = 0;
    const char* end = readBoundedNumber(at, 0, 9999, year);
    if (end != nullptr) fields.isoYear = static_cast<std::int16_t>(year);
    return end;
}

const char* readIsoWeekday(const char* at, int& weekday) {
    int day = 0;
    const char* end = readBoundedNumber(at, 1, 7, day);
    // Only Sunday changes, from 7 to 0; 1 to 6 stay.
    if (end != nullptr) weekday = day % 7;
    return end;
}

const char* readFraction(const char* at, ExtraFields& fields) {
    std::uint32_t value = 0;
    int digits = 0;
    // Nine digits fit 32 bits, the largest being 999999999. A tenth is left unread, not refused.
    for (; digits < 9 && isDigit(at[digits]); ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(at[digits] - '0');
    }
    if (digits == 0) return nullptr;
    fields.fraction = value;
    // The count keeps the leading zeros that the value loses: "050" and "50" both store 50, with 3
    // and 2 digits.
    fields.fractionDigits = static_cast<std::uint8_t>(digits);
    return at + digits;
}

const char* readEpoch(const char* at, ExtraFields& fields) {
    return readEpochDigits(at, fields, 1);
}

const char* readEpochDigits(const char* at, ExtraFields& fields, int minDigits) {
    constexpr long long first = -62167219200LL; // 0000-01-01T00:00:00Z
    constexpr long long last = 253402300799LL;  // 9999-12-31T23:59:59Z
    const bool negative = *at == '-';
    const char* c = negative ? at + 1 : at;
    long long value = 0;
    const char* digits = c;
    for (; isDigit(*c); ++c) {
        value = value * 10 + (*c - '0');
        // Checked at every digit, so a long run is refused well before the multiplication could
        // overflow.
        if (value > last) return nullptr;
    }
    if (c == digits || c - digits < minDigits) return nullptr;
    if (negative) value = -value;
    if (value < first) return nullptr;
    fields.hasEpoch = true;
    fields.epochNegative = negative;
    fields.epoch = value;
    return c;
}

const char* readSubsecondEpoch(const char* at, ExtraFields& fields) {
    long long value = 0;
    int digits = 0;
    constexpr long long largest = 9223372036854775807LL;
    for (; isDigit(at[digits]); ++digits) {
        if (digits == 19) return nullptr; // longer than nanoseconds
        const int digit = at[digits] - '0';
        // The limit is tested before multiplying, because signed overflow would be undefined.
        if (value > (largest - digit) / 10) return nullptr; // past 2262-04-11 in nanoseconds
        value = value * 10 + digit;
    }
    if (digits != 10 && digits != 13 && digits != 16 && digits != 19) return nullptr;
    // Ten digits are the seconds and the rest the fraction: "1700000000123" has 3 left, so the
    // unit is 1000, the epoch 1700000000 and the fraction 123.
    const int fractionDigits = digits - 10;
    long long unit = 1;
    for (int i = 0; i < fractionDigits; ++i)
        unit *= 10;
    fields.hasEpoch = true;
    fields.epochNegative = false;
    fields.epoch = value / unit;
    fields.fraction = static_cast<std::uint32_t>(value % unit);
    fields.fractionDigits = static_cast<std::uint8_t>(fractionDigits);
    return at + digits;
}

namespace {

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

const char* readTai64n(const char* at, ExtraFields& fields) {
    if (*at != '@') return nullptr;
    std::uint64_t label = 0;
    std::uint32_t nanoseconds = 0;
    for (int i = 1; i <= 24; ++i) {
        // A NUL is no hexadecimal digit, so a label cut short returns here before anything past
        // its end is read.
        const int digit = hexValue(at[i]);
        if (digit < 0) return nullptr;
        if (i <= 16) {
            label = label << 4 | static_cast<std::uint64_t>(digit);
        } else {
            nanoseconds = nanoseconds << 4 | static_cast<std::uint32_t>(digit);
        }
    }
    // The label is unsigned, so the comparison with this value has to come before the subtraction,
    // which would otherwise wrap to a huge number.
    constexpr std::uint64_t epochLabel = (std::uint64_t{1} << 62) + 10;
    // Before the epoch, or past what the years 0-9999 hold, is no clock's.
    if (label < epochLabel || label - epochLabel > 253402300799ULL || nanoseconds > 999999999U) {
        return nullptr;
    }
    fields.hasEpoch = true;
    fields.epochNegative = false;
    fields.epoch = static_cast<long long>(label - epochLabel);
    fields.fraction = nanoseconds;
    fields.fractionDigits = 9;
    // The "@" and its 24 digits.
    return at + 25;
}

Instant epochInstant(const ExtraFields& fields) {
    Instant instant;
    instant.seconds = fields.epoch;
    instant.fractionDigits = fields.fractionDigits;
    instant.fraction = fields.fraction;
    // A zero fraction needs no borrow; with one, "-1.0" would become -2 and a fraction of 10
    // tenths, a full second. The flag is tested rather than the epoch, as "-0" stores plain 0.
    if (fields.epochNegative && fields.fraction != 0) {
        std::uint32_t unit = 1;
        for (int i = 0; i < fields.fractionDigits; ++i) {
            unit *= 10;
        }
        instant.seconds -= 1;
        // The fraction counts up from the lower second: "-1.050" has 3 digits and a unit of 1000,
        // giving -2 and 950.
        instant.fraction = unit - fields.fraction;
    }
    return instant;
}

} // namespace korvane::timestamps
