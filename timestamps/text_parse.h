// One text to one instant, with no Python in sight: what strptime,
// parse_array and to_datetime share, and what runs with the GIL released.
#ifndef KORVANE_TIMESTAMPS_TEXT_PARSE_H
#define KORVANE_TIMESTAMPS_TEXT_PARSE_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "calendar.h"
#include "date_rule.h"
#include "field_readers.h"
#include "format_check.h"
#include "format_split.h"
#include "local_time.h"
#include "match_starts.h"
#include "time_zone.h"

namespace korvane::timestamps {


// A format checked and split once, kept while calls use it.
struct CheckedFormat {
    explicit CheckedFormat(std::string text);

    std::string text;
    ParsedFormat parsed;
    CompiledFormat whole;   // the text must end where the format does
    CompiledFormat partial; // text may follow (searching)
    MatchStarts starts;
    DateRule dateRule = DateRule::asRead; // which fields give the date
    bool aware = false;                           // %z, %Z or %s: each text names an instant
    bool readsYear = false; // a year of its own (%Y %y %C %G), or an epoch

    // The format read in any case (names, AM/PM, the zone words, its
    // literal letters), which reads again a text that failed as written.
    // Where no two of the format's elements with letters touch (white
    // space, which may match none, between them counts as touching), each
    // run of the text's letters is one element's: the text's runs brought
    // to the library's case ("MAR" to "Mar", "pm" to "PM", see case_fold.h)
    // then read by the format with its own runs so brought is the same
    // reading, at the speed of the usual one. Elsewhere ("%bx", whose
    // "marx" is a name and a letter), the layer reads each element with
    // letters itself, in any case, where it is read.
    struct AnyCase {
        AnyCase(const std::string& text, const ParsedFormat& parsed);
        AnyCase(const std::string& text, const ParsedFormat& parsed, bool folds);
        std::string text; // the format read: its runs brought, where `folds`
        CompiledFormat whole;
        CompiledFormat partial;
        MatchStarts starts;
        bool folds;        // read through the text's runs brought to the library's case
        bool formatFolded; // bringing the format's runs changed a letter
    };
    std::unique_ptr<const AnyCase> anyCase; // null when nothing it reads has a case
};

// A parse that worked: the record, what the layer's directives read, and
// where in the text the match was.
struct ParsedText {
    tm t{};
    ExtraFields extra;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Every parse starts at 1900-01-01T00:00:00, as Python's strptime does.
tm startRecord();

// How much of a text the format must match: all of it (strptime), a start
// (parse), or any stretch of it (to_datetime's exact=False).
enum class Reach { whole, prefix, search };
enum class Fit { matched, noMatch, leftOver };

// Runs `format` over `text` (`size` bytes, a NUL after them). Where the
// layer may cut what it reads (after AM or PM), it reads a copy in
// `scratch`, since a Python string's bytes are never written; a caller that
// keeps `scratch` copies without allocating. `anyCase`: a text that fails
// as written is read again, from a copy, with names, AM/PM, the zone words
// and the format's letters in any case.
Fit parseText(const CheckedFormat& format, const char* text, std::size_t size, Reach reach,
              std::string& scratch, ParsedText& parsed, bool anyCase = true);

// An instant of a parsed text, before any zone.
struct TextTime {
    long long seconds = 0; // as if the local time were UTC, unless `aware`
    std::uint32_t nanoseconds = 0;
    bool aware = false; // an offset or %s made it an instant
    bool hasOffset = false;
    int offset = 0;
    int offsetMicroseconds = 0; // the offset's fraction, signed as it
    // The zone %Z named, whose local time `seconds` is until it is placed
    // there (then `offset` is the one in force and `aware` is set).
    const TimeZone* namedZone = nullptr;
};

// The date and time of a parse, or why it names none that a datetime can
// hold (years 1-9999, no second 60): null when it does.
const char* timeOf(const CheckedFormat& format, ParsedText& parsed, TextTime& out,
                   std::string& why);

// What a column of texts is parsed into, and how local times are placed.
struct ArrayRules {
    bool exact = true;
    bool nanoseconds = false;           // the unit of the result: else microseconds
    bool anyCase = true;                // a text that fails as written is read in any case
    int startYear = 1900;               // the year of a format that reads none
    const TimeZone* zone = nullptr; // naive texts are local times there
    LocalRule repeated = LocalRule::refuse;
    LocalRule skipped = LocalRule::refuse;
};

enum class ItemOutcome { value, missing, noMatch, noTime, outOfRange, repeated, skipped };

// One item of a column (`size` bytes, a NUL after them): its value in the
// unit, or why not. Offsets seen are counted by the caller.
ItemOutcome parseItem(const CheckedFormat& format, const ArrayRules& rules, ZoneCursor* zone,
                      const char* text, std::size_t size, std::string& scratch, std::int64_t& out,
                      TextTime& time);

// The same for a record `format` has read from a text: its date rule
// applied to `t`, then checked and placed as parseItem does.
ItemOutcome instantOfRecord(const CheckedFormat& format, const ArrayRules& rules, ZoneCursor* zone,
                            tm& t, const ExtraFields& extra, std::int64_t& out, TextTime& time);

// parseItem's answer for a text the format's ISO 8601 block reads, once
// placed in `zone` if there is one: true with `out` set where the record
// needs no check but its day and second, the zone places the time at once
// and the result lies well within the unit. Otherwise false, and
// parseItem decides.
KORVANE_TIMESTAMPS_INLINE bool isoItemValue(const tm& t, ZoneCursor* zone, const ArrayRules& rules,
                                              std::int64_t& out) {
    const int year = t.tm_year + 1900;
    long long days = 0;
    if (year < 1 || t.tm_sec > 59 || !daysOfDate(year, t.tm_mon + 1, t.tm_mday, days)) {
        return false;
    }
    long long seconds = days * 86400 + t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
    int offset = 0;
    if (zone != nullptr && zone->offsetOfLocalDay(days, offset)) {
        seconds -= offset;
    } else if (zone != nullptr) {
        const PlacedTime placed = placeLocal(*zone, seconds, 0, rules.repeated, rules.skipped);
        if (placed.outcome != PlacedTime::Outcome::placed || placed.nanoseconds != 0) {
            return false;
        }
        seconds = placed.seconds;
    }
    if (!rules.nanoseconds) {
        out = seconds * 1000000LL;
        return true;
    }
    // datetime64[ns]'s years 1678 to 2261, each whole.
    if (seconds < -9214560000LL || seconds >= 9183110400LL) return false;
    out = seconds * 1000000000LL;
    return true;
}

// The same for a record an ISO 8601 block read with the fraction and the
// offset of its tail, if any, placed by that offset or else in UTC: true
// with `out` and the days of its date where placeRecord gives that value;
// otherwise false, and placeRecord decides. `seconds` and `nanoseconds`
// are the same instant, for a caller who wants both.
KORVANE_TIMESTAMPS_INLINE bool isoRecordValue(const tm& t, const ExtraFields& extra,
                                              std::int64_t& out, long long& days,
                                              long long& seconds, std::uint32_t& nanoseconds) {
    const int year = t.tm_year + 1900;
    if (year < 1 || t.tm_sec > 59 || extra.offsetMicroseconds != 0 ||
        !daysOfDate(year, t.tm_mon + 1, t.tm_mday, days)) {
        return false;
    }
    seconds = days * 86400 + t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec -
              (extra.hasOffset ? extra.offsetSeconds : 0);
    if (seconds < -9214560000LL || seconds >= 9183110400LL) return false;
    Instant fraction;
    fraction.fraction = extra.fraction;
    fraction.fractionDigits = extra.fractionDigits;
    nanoseconds = fraction.nanoseconds();
    out = seconds * 1000000000LL + nanoseconds;
    return true;
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_TEXT_PARSE_H
