// The timestamp layer's parts, each through a table of rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "calendar.h"
#include "case_fold.h"
#include "date_rule.h"
#include "field_readers.h"
#include "format_check.h"
#include "format_split.h"
#include "local_time.h"
#include "text_parse.h"
#include "text_search.h"
#include "time_zone.h"

#include "layer_cases.h"

namespace ts = korvane::timestamps;

namespace {

using namespace layer_cases;

// Checks the layer from its smallest parts upward: the field readers, the splitting of formats,
// compiled formats run over text, case folding, searching, calendar arithmetic, and time zones. A
// reader returns the end of what it took, or nullptr, and leaves values in ExtraFields; a compiled
// format fills a tm as well, which the date rule then completes before it becomes seconds. Zone
// tests put the same times to a zone and to a cursor over it and compare the answers. Those that
// need named zones are skipped in a build without the tz database.
struct ReaderRow {
    int line;
    const char* (*reader)(const char*, ts::ExtraFields&);
    const char* text;
    int consumed; // -1: refused
    int offset;   // %z, %Z: seconds east; %f: the value; %s: the epoch
};

const ReaderRow readerRows[] = {
    {__LINE__, ts::readOffset, "Z", 1, 0},
    {__LINE__, ts::readOffset, "z", 1, 0}, // RFC 3339 allows it
    {__LINE__, ts::readOffset, "+01:00", 6, 3600},
    {__LINE__, ts::readOffset, "-0530x", 5, -19800},
    {__LINE__, ts::readOffset, "+09", 3, 32400},
    {__LINE__, ts::readOffset, "-23:59", 6, -86340},
    {__LINE__, ts::readOffset, "+24:00", -1, 0}, // a day is no offset
    {__LINE__, ts::readOffset, "-2400", -1, 0},
    {__LINE__, ts::readOffset, "+24", -1, 0},
    {__LINE__, ts::readOffset, "+01:60", -1, 0},       // no minute 60
    {__LINE__, ts::readOffset, "+1", -1, 0},           // hours take two digits
    {__LINE__, ts::readOffset, "+01:0", 3, 3600},      // a half minute is left
    {__LINE__, ts::readOffset, "-01:30:30", 9, -5430}, // seconds, as datetime takes them
    {__LINE__, ts::readOffset, "+013030", 7, 5430},
    {__LINE__, ts::readOffset, "+01:3030", 6, 5400}, // seconds keep the minutes' colon
    {__LINE__, ts::readOffset, "+0130:30", 5, 5400},
    {__LINE__, ts::readOffset, "+01:30:60", -1, 0},       // no second 60
    {__LINE__, ts::readOffset, "-01:30:30.5", 11, -5430}, // and a fraction, kept apart
    {__LINE__, ts::readOffset, "+0130.5", 5, 5400},       // only after seconds
    {__LINE__, ts::readOffset, "+23:59:59", 9, 86399},    // the largest offset
    {__LINE__, ts::readZoneName, "UTC", 3, 0},
    {__LINE__, ts::readZoneName, "GMT+1", 3, 0}, // the word ends at the sign
    {__LINE__, ts::readZoneName, "Z", 1, 0},
    {__LINE__, ts::readZoneName, "CET", -1, 0},  // names no single offset
    {__LINE__, ts::readZoneName, "UTCX", -1, 0}, // not a whole word
    {__LINE__, ts::readZoneName, "EST5", -1, 0}, // capitals and digits: no such zone
    {__LINE__, ts::readZoneName, "EST", 3, -18000}, // RFC 2822's names of an offset
    {__LINE__, ts::readZoneName, "PDT]", 3, -25200},
    {__LINE__, ts::readZoneName, "UT", 2, 0},
    {__LINE__, ts::readZoneName, "ESTX", -1, 0},
    {__LINE__, ts::readFraction, "5", 1, 5},
    {__LINE__, ts::readFraction, "1234567891", 9, 123456789}, // nine digits at most
    {__LINE__, ts::readFraction, "x", -1, 0},
    {__LINE__, ts::readEpoch, "1615125909", 10, 1615125909},
    {__LINE__, ts::readEpoch, "-1", 2, -1},
    {__LINE__, ts::readEpoch, "253402300800", -1, 0}, // the year 10000
    {__LINE__, ts::readEpoch, "-", -1, 0},
    {__LINE__, ts::readSubsecondEpoch, "1615125909123", 13, 1615125909},       // milliseconds
    {__LINE__, ts::readSubsecondEpoch, "1615125909123456", 16, 1615125909},    // microseconds
    {__LINE__, ts::readSubsecondEpoch, "1615125909", 10, 1615125909},          // seconds
    {__LINE__, ts::readSubsecondEpoch, "1615125909123456789", 19, 1615125909}, // nanoseconds
    {__LINE__, ts::readSubsecondEpoch, "9223372036854775808", -1, 0},          // past 64 bits
    {__LINE__, ts::readSubsecondEpoch, "16151259091234", -1, 0},               // none of them
    {__LINE__, ts::readSubsecondEpoch, "16151259091234567", -1, 0},
    {__LINE__, ts::readSubsecondEpoch, "16151259091234567890", -1, 0},
};

// The last argument is the least number of digits. Eight are too few for 9, and the sign of the
// second text is not counted: it has nine digits behind the minus.
TEST(FieldReaders, AnEpochCanAskForDigits) {
    ts::ExtraFields fields;
    EXPECT_EQ(ts::readEpochDigits("42424242", fields, 9), nullptr);
    EXPECT_NE(ts::readEpochDigits("-424242424", fields, 9), nullptr);
}

TEST(FieldReaders, ReadWhatEachDirectiveTakes) {
    for (const ReaderRow& row : readerRows) {
        SCOPED_TRACE(row.line);
        // New for each row, so a value left by an earlier reader cannot pass for this one's.
        ts::ExtraFields fields;
        const char* end = row.reader(row.text, fields);
        // A refused row ends here, so the 0 in its offset column is a filler and is not compared.
        if (row.consumed < 0) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - row.text, row.consumed);
        // The readers share one signature but fill different fields, so the function pointer
        // itself tells which field holds the row's result.
        const long long value =
            row.reader == ts::readFraction ? fields.fraction
            : row.reader == ts::readEpoch || row.reader == ts::readSubsecondEpoch
                ? fields.epoch
                : fields.offsetSeconds;
        EXPECT_EQ(value, row.offset);
    }
}

TEST(FieldReaders, ZoneNameTakesANameOfTheDatabase) {
    if (!ts::TimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    ts::ExtraFields fields;
    const char* text = "US/Pacific]";
    ASSERT_EQ(ts::readZoneName(text, fields), text + 10);
    ASSERT_NE(fields.zone, nullptr);
    EXPECT_FALSE(fields.hasOffset); // a local time of the zone, not an offset
    int offset = 0;
    ASSERT_TRUE(fields.zone->offsetAt(1262376000, offset));
    EXPECT_EQ(offset, -28800);
    // The same zone object each time: a column points at one.
    ts::ExtraFields again;
    ts::readZoneName("US/Pacific", again);
    EXPECT_EQ(again.zone, fields.zone);
    for (const char* refused : {"CET", "Mars/Base", "../../etc/passwd", "us/pacific"}) {
        ts::ExtraFields none;
        EXPECT_EQ(ts::readZoneName(refused, none), nullptr) << refused;
    }
}

TEST(FieldReaders, ZoneNameReadsAnAbbreviationForAZoneToCheck) {
    // (text, its length read, or -1)
    const std::pair<const char*, int> rows[] = {
        {"CET [1]", 3}, {"CEST", 4}, {"MSK", 3}, {"JST]", 3}, {"INFO", -1},
        {"GET /", -1},  {"ERROR", -1}, {"CETX", -1}, {"AEST5", -1},
    };
    for (const auto& [text, length] : rows) {
        ts::ExtraFields fields;
        const char* end = ts::readZoneName(text, fields, true);
        EXPECT_EQ(end == nullptr ? -1 : static_cast<int>(end - text), length) << text;
        EXPECT_EQ(fields.abbreviation, length > 0) << text;
        EXPECT_FALSE(fields.hasOffset) << text;
        ts::ExtraFields without;
        EXPECT_EQ(ts::readZoneName(text, without), nullptr) << text; // refused without a zone
    }
    ts::ExtraFields named;
    ts::readZoneName("PDT", named, true);
    EXPECT_TRUE(named.hasOffset && !named.abbreviation); // RFC 2822's names stay offsets
}

TEST(FormatCheck, SplitsAndRefusesAsTheLanguageSays) {
    for (const FormatRow& row : formatRows) {
        SCOPED_TRACE(row.line);
        const ts::ParsedFormat parsed = ts::parseFormat(std::string(row.format));
        // The kind and the count are separate expectations, so one wrong row reports both.
        EXPECT_EQ(parsed.problem.kind, row.problem);
        EXPECT_EQ(parsed.elements.size(), row.elements);
    }
}

TEST(FormatSplit, RunsTheLibraryAndTheLayerInTurn) {
    for (const SplitRow& row : splitRows) {
        SCOPED_TRACE(row.line);
        const std::string format = row.format;
        const ts::ParsedFormat parsed = ts::parseFormat(format);
        // The rest of the text is allowed, as the row ending in " tail" needs.
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), true);
        std::string text = row.text;
        tm t{};
        // A zeroed tm has day 0, which is no day of a month, so formats without a day start from
        // the first.
        t.tm_mday = 1;
        ts::ExtraFields extra;
        ts::MeridiemCache cache;
        const char* end = compiled.run(&text[0], &text[0] + text.size(), t, extra, cache);
        // Placed before the refused rows leave the loop, so a failed match must restore the text
        // as well.
        EXPECT_EQ(text, row.text); // bytes cut for the library are put back
        if (row.consumed < 0) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - text.c_str(), row.consumed);
        // Must come after the run and before epochSeconds. For "2015 0 0" the run has a year, a
        // week and a weekday, and the rule turns them into 2014-12-28.
        ts::applyDateRule(ts::dateRuleOf(parsed.fields), t, extra);
        EXPECT_EQ(ts::epochSeconds(t), row.local);
        EXPECT_EQ(extra.offsetSeconds, row.offset);
        EXPECT_EQ(extra.fraction, row.fraction);
    }
}

struct FoldRow {
    int line;
    const char* text;
    const char* folded;
};

// Month and day names keep one capital, so "MAR" becomes "Mar", while AM, PM, UTC and the single
// letters T and Z become capitals throughout. The last row has a letter between two multi-byte
// characters, whose bytes must come through unchanged.
const FoldRow foldRows[] = {
    {__LINE__, "07-MAR-2021", "07-Mar-2021"},
    {__LINE__, "sunday december", "Sunday December"},
    {__LINE__, "10 pm utc", "10 PM UTC"}, // the words written in capitals
    {__LINE__, "2021t14z", "2021T14Z"},
    {__LINE__, "\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9"}, // bytes above 127 are no letters
};

TEST(CaseFold, BringsLettersToTheCaseNamesAreWrittenIn) {
    for (const FoldRow& row : foldRows) {
        SCOPED_TRACE(row.line);
        std::string text = row.text;
        // The result tells whether a byte was changed, so it is true for these rows and false
        // below for text already in the right case.
        EXPECT_TRUE(ts::foldCase(&text[0], &text[0] + text.size()));
        EXPECT_EQ(text, row.folded);
    }
    std::string asWritten = "07-Mar-2021 10 PM";
    EXPECT_FALSE(ts::foldCase(&asWritten[0], &asWritten[0] + asWritten.size()));
    // A format's literal letters fold alike; its directives stay.
    const std::string format = "%d-%b-%YT%H%Mh utc";
    // The literal h and utc become capitals, as they would in a folded text. The directives must
    // not: %b, %d and %M each mean something else in the other case.
    EXPECT_EQ(ts::foldFormatCase(format, ts::parseFormat(format).elements), "%d-%b-%YT%H%MH UTC");
}

struct AnyCaseRow {
    int line;
    const char* format;
    const char* text;
    bool read;
    int month; // tm_mon, where read
    int hour;
};

const AnyCaseRow anyCaseRows[] = {
    // Read through the text's runs brought to the library's case.
    {__LINE__, "%d-%b-%Y", "07-MAR-2021", true, 2, 0},
    {__LINE__, "%d-%b-%YT%I%p", "07-mar-2021t04pm", true, 2, 16},
    // A name or AM/PM touching a letter: each read where it is read.
    {__LINE__, "%bx", "marx", true, 2, 0},
    {__LINE__, "%bx", "MARX", true, 2, 0},
    {__LINE__, "x%B", "XMARCH", true, 2, 0},
    {__LINE__, "%b%I%p", "DEC04pm", true, 11, 16},
    {__LINE__, "%I%ph", "04PMH", true, 0, 16},
    {__LINE__, "%b %p %I", "junpm 04", true, 5, 16}, // a blank may match none
    // No name in any case stays no match.
    {__LINE__, "%bx", "mxrx", false, 0, 0},
    {__LINE__, "%bx", "marchy", false, 0, 0}, // the full name is read, then y is no x
};

TEST(AnyCase, ReadsNamesAndLettersWhereTheyAreRead) {
    for (const AnyCaseRow& row : anyCaseRows) {
        SCOPED_TRACE(row.line);
        const ts::CheckedFormat format(row.format);
        std::string scratch;
        ts::ParsedText parsed;
        const std::string text = row.text;
        const ts::Fit fit =
            ts::parseText(format, text.c_str(), text.size(), ts::Reach::whole, scratch, parsed);
        EXPECT_EQ(fit == ts::Fit::matched, row.read);
        if (!row.read) continue;
        EXPECT_EQ(parsed.t.tm_mon, row.month);
        EXPECT_EQ(parsed.t.tm_hour, row.hour);
        // Each text is in another case than the library's: case counts when asked.
        EXPECT_NE(ts::parseText(format, text.c_str(), text.size(), ts::Reach::whole, scratch,
                                parsed, false),
                  ts::Fit::matched);
    }
}

TEST(TextSearch, FindsTheFirstMatchOutsideRunsOfDigits) {
    const std::string format = "%Y-%m-%d";
    const ts::ParsedFormat parsed = ts::parseFormat(format);
    const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), true);
    const ts::MatchStarts starts(format, parsed.elements);
    const ts::SearchableFormat searchable{compiled, starts};
    // The first candidate is a trap: "2021-03-07" would fit from the second digit of 12021, but
    // that start lies inside a run of digits. The real match starts at index 21 and is ten
    // characters long, so it ends at 31, before the full stop.
    std::string text = "pid 12021-03-07 then 2021-03-08.";
    tm start{};
    start.tm_mday = 1;
    tm t{};
    ts::ExtraFields extra;
    const char* begin = nullptr;
    const char* end = nullptr;
    ASSERT_TRUE(
        ts::searchText(searchable, &text[0], &text[0] + text.size(), start, t, extra, begin, end));
    EXPECT_EQ(begin - text.c_str(), 21);
    EXPECT_EQ(end - text.c_str(), 31);
    // Tells the two dates apart by the record too, not just by position.
    EXPECT_EQ(t.tm_mday, 8);
}

TEST(Calendar, RoundTripsOverFourHundredYears) {
    // 146097 days are 400 Gregorian years, a full leap-year cycle, taken on both sides of 1970 so
    // that negative days are covered. A step of 97 is no multiple of 7, so the weekday changes
    // from one sample to the next.
    for (long long day = -146097; day <= 146097; day += 97) {
        // 3723 seconds are 01:02:03, so hours, minutes and seconds hold different values and a
        // mix-up would show.
        const tm t = ts::recordOf(day * 86400 + 3723);
        EXPECT_EQ(ts::epochSeconds(t), day * 86400 + 3723);
        // The record counts years from 1900 and months from 0, while weekdayOf takes plain ones.
        EXPECT_EQ(ts::weekdayOf(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday), t.tm_wday);
    }
}

// The inline forms a column's loop uses agree with the general ones on
// every month of every year they take.
TEST(Calendar, ColumnFormsAgreeOverYearsOneTo9999) {
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int length = ts::daysInMonth(year, month);
            ASSERT_EQ(ts::daysInMonthOfYear1To9999(year, month), length) << year << '-' << month;
            for (const int day : {1, length}) {
                const long long byArithmetic = ts::daysSinceEpochByArithmetic(year, month, day);
                ASSERT_EQ(ts::daysSinceEpochOfYear1To9999(year, month, day), byArithmetic)
                    << year << '-' << month << '-' << day;
                ASSERT_EQ(ts::daysSinceEpoch(year, month, day), byArithmetic)
                    << "the table: " << year << '-' << month << '-' << day;
                long long days = 0;
                ASSERT_TRUE(ts::daysOfDate(year, month, day, days)) << year << '-' << month;
                ASSERT_EQ(days, byArithmetic) << "the table: " << year << '-' << month << '-' << day;
            }
            long long past = 0;
            ASSERT_FALSE(ts::daysOfDate(year, month, length + 1, past)) << year << '-' << month;
            // Days before and past the month count on, as timegm counts them.
            for (const int day : {0, length + 3}) {
                ASSERT_EQ(ts::daysSinceEpoch(year, month, day),
                          ts::daysSinceEpochByArithmetic(year, month, day))
                    << year << '-' << month << '-' << day;
            }
        }
    }
}

ts::TimeZone zoneNamed(const char* name) {
    ts::TimeZone zone;
    // An ASSERT cannot be used in a function that returns a value, so a failed load is reported
    // here and the zone is still returned.
    EXPECT_TRUE(ts::TimeZone::load(name, zone)) << name;
    return zone;
}

TEST(LocalTime, PlacesSkippedAndRepeatedTimesAsTheCallerChooses) {
    if (!ts::TimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    for (const LocalRow& row : localRows) {
        SCOPED_TRACE(row.line);
        const ts::TimeZone zone = zoneNamed(row.zone);
        ts::ZoneCursor cursor(zone);
        // The rule is passed twice, for skipped and for repeated times. A local time can be one or
        // the other, so a row exercises the one that applies to it.
        const ts::PlacedTime placed = ts::placeLocal(cursor, row.local, 5, row.rule, row.rule);
        EXPECT_EQ(placed.outcome, row.outcome);
        // Without a placed time there are no seconds to compare, and the row's numbers are
        // fillers.
        if (placed.outcome == ts::PlacedTime::Outcome::placed) {
            EXPECT_EQ(placed.seconds, row.seconds);
            EXPECT_EQ(placed.nanoseconds, row.nanoseconds);
        }
    }
}

TEST(TimeZone, FixedOffsetsAndUtcNeedNoDatabase) {
    const ts::TimeZone plusOne = ts::TimeZone::fixed(3600);
    int offset = 0;
    std::string abbreviation;
    ASSERT_TRUE(plusOne.offsetAt(0, offset, &abbreviation));
    EXPECT_EQ(offset, 3600);
    // The abbreviation of a fixed zone is made from its offset, without a colon.
    EXPECT_EQ(abbreviation, "+0100");
    // 01:00 local in a zone one hour ahead is the epoch itself: 3600 - 3600.
    EXPECT_EQ(plusOne.lookup(3600).earlier, 0);
    ts::TimeZone zone;
    EXPECT_TRUE(ts::TimeZone::load("UTC", zone));
    EXPECT_TRUE(zone.isUtc());
    EXPECT_FALSE(ts::TimeZone::load("../../etc/passwd", zone));
    EXPECT_FALSE(ts::TimeZone::load("Mars/Olympus", zone));
    ASSERT_TRUE(ts::TimeZone::load("-05:30", zone)); // fixed, with or without a database
    // West of UTC the sign turns round: local midnight at -05:30 comes 19800 seconds after
    // midnight UTC.
    EXPECT_EQ(zone.lookup(0).earlier, 19800);
    EXPECT_FALSE(ts::TimeZone::load("+01:00x", zone));
    // A build without the database knows no named zone but UTC.
    EXPECT_EQ(ts::TimeZone::load("Europe/Paris", zone), ts::TimeZone::hasDatabase());
}

// Chosen for different habits: Lord Howe moves its clock by half an hour, Santiago has its summer
// over the new year, and Paris and New York lie on opposite sides of UTC.
const char* const zoneNames[] = {"Europe/Paris", "America/New_York", "Australia/Lord_Howe",
                                 "Europe/Dublin", "America/Santiago"};

// Every half hour of 2020-2023, then times in no order from 1890 to 2110
// (past both ends of a cursor's table of days), local and UTC, as `zone` (a
// TimeZone or a ZoneCursor over one) says it.
template <typename Zone> std::vector<long long> walk(Zone& zone) {
    std::vector<long long> times;
    // Rising times in small steps, the order a sorted column gives. Half an hour is short enough
    // to land inside Lord Howe's gap.
    for (long long t = 1577836800; t < 1704067200; t += 1800) {
        times.push_back(t);
    }
    // A fixed seed makes the jumps the same on every run and for both arguments, without which the
    // two lists could not be compared. The unsigned product wraps by definition.
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Drops the low twenty bits first, since the low bits of such a generator repeat after
        // short periods. The remainder spans 80350 days from the start of 1890.
        times.push_back(-2524521600LL + static_cast<long long>((state >> 20) % 6942240000ULL));
    }
    std::vector<long long> seen;
    for (const long long t : times) {
        const ts::LocalLookup local = zone.lookup(t);
        // Set anew for each time, so an offset from the time before cannot be recorded again by a
        // call that stores none.
        int offset = 0;
        EXPECT_TRUE(zone.offsetAt(t, offset));
        // Puts the kind beside the earlier instant in one number: 10 with kind 1 gives 41. A wrong
        // kind therefore breaks equality even when the instants agree.
        seen.push_back(local.earlier * 4 + static_cast<int>(local.kind));
        seen.push_back(local.later);
        seen.push_back(offset);
    }
    return seen;
}

// Makes a new cursor for each call, so no walk starts from where another left off, and threads
// calling this share the zone but not the cursor.
std::vector<long long> walkCursor(const ts::TimeZone& zone) {
    ts::ZoneCursor cursor(zone);
    return walk(cursor);
}

TEST(ZoneCursor, AgreesWithItsZone) {
    if (!ts::TimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    for (const char* name : zoneNames) {
        SCOPED_TRACE(name);
        const ts::TimeZone zone = zoneNamed(name);
        // The list from the zone itself is the measure. Both hold three numbers per time in the
        // same order, so a difference can be traced back to its time.
        EXPECT_EQ(walkCursor(zone), walk(zone));
    }
}

// The zones the cursor's tests run over: a fixed one, and the named ones
// where the machine has the tz database.
std::vector<ts::TimeZone> cursorZones() {
    std::vector<ts::TimeZone> zones = {ts::TimeZone::fixed(-19800)};
    if (ts::TimeZone::hasDatabase()) {
        for (const char* name : zoneNames) {
            zones.push_back(zoneNamed(name));
        }
    }
    return zones;
}

// A local day the cursor gives one offset for is one the zone places every
// time of at that offset: its first and last second and some between, over
// every day of 1890-2110 (the table's edges and past them), in each zone
// and in a fixed one.
TEST(ZoneCursor, OffsetOfALocalDayIsTheLookupsOfAllItsTimes) {
    const std::vector<ts::TimeZone> zones = cursorZones();
    for (const ts::TimeZone& zone : zones) {
        ts::ZoneCursor cursor(zone);
        long long said = 0;
        for (long long day = -29220; day <= 51134; ++day) { // 1890-01-01 to 2109-12-31
            int offset = 0;
            if (!cursor.offsetOfLocalDay(day, offset)) continue;
            ++said;
            for (const long long second : {0LL, 1LL, 3600LL * 2 + 1800, 43200LL, 86399LL}) {
                const ts::LocalLookup found = zone.lookup(day * 86400 + second);
                ASSERT_EQ(found.kind, ts::LocalLookup::Kind::unique) << day;
                ASSERT_EQ(found.earlier, day * 86400 + second - offset) << day << ' ' << second;
            }
        }
        EXPECT_GT(said, 70000) << "most days of the table are said at once";
    }
}

// A UTC day the table gives one offset is the zone's own offset, and its
// abbreviation, at every second of it; a fixed zone gives its offset, and
// asks the zone for its name.
TEST(ZoneCursor, OffsetOfAnInstantsDayIsTheZonesAtAllItsTimes) {
    const std::vector<ts::TimeZone> zones = cursorZones();
    for (const ts::TimeZone& zone : zones) {
        ts::ZoneCursor cursor(zone);
        long long said = 0;
        for (long long day = -29220; day <= 51134; ++day) { // 1890-01-01 to 2109-12-31
            int offset = 0;
            const std::string* abbreviation = nullptr;
            const bool named = cursor.offsetOfInstantDay(day, offset, &abbreviation);
            if (!cursor.offsetOfInstantDay(day, offset)) continue;
            ASSERT_EQ(named, !zone.isFixed()) << day;
            ++said;
            for (const long long second : {0LL, 1LL, 3600LL * 2 + 1800, 43200LL, 86399LL}) {
                int expected = 0;
                std::string name;
                ASSERT_TRUE(zone.offsetAt(day * 86400 + second, expected, &name));
                ASSERT_EQ(offset, expected) << day << ' ' << second;
                if (named) {
                    ASSERT_EQ(*abbreviation, name) << day << ' ' << second;
                }
            }
        }
        EXPECT_GT(said, 70000) << "most days of the table are said at once";
    }
}

// Zones are shared by threads, each with cursors of its own (and the tool's
// ThreadSanitizer build runs this).
TEST(ZoneCursor, FourThreadsOverSharedZonesAgreeWithOne) {
    if (!ts::TimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    std::vector<ts::TimeZone> zones;
    for (const char* name : zoneNames) {
        zones.push_back(zoneNamed(name));
    }
    std::vector<std::vector<long long>> expected;
    expected.reserve(zones.size());
    // The expected lists are worked out on one thread before the others start. After that, zones
    // and expected are just read.
    for (const ts::TimeZone& zone : zones) {
        expected.push_back(walkCursor(zone));
    }
    // One counter per thread, so no two threads write the same int and no lock is needed. The size
    // is fixed before the threads start, so no element moves under them.
    std::vector<int> agreed(4, 0);
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int i = 0; i < 4; ++i) {
        // i is copied because the loop goes on changing it. The rest is taken by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            for (std::size_t z = 0; z < zones.size(); ++z) {
                // Each thread starts at a different zone and wraps round: with five zones, thread
                // 1 takes 1, 2, 3, 4, 0. They meet on shared zones in varying company but still
                // cover them all.
                const std::size_t which = (z + static_cast<std::size_t>(i)) % zones.size();
                agreed[static_cast<std::size_t>(i)] += walkCursor(zones[which]) == expected[which];
            }
        });
    }
    for (std::thread& thread : threads) {
        // The counters may be read after this point and not before, and a std::thread destroyed
        // while still joinable would end the program.
        thread.join();
    }
    for (int count : agreed) {
        // An equal walk adds 1, so a single mismatch leaves that thread's count short of the
        // number of zones.
        EXPECT_EQ(count, static_cast<int>(zones.size()));
    }
}

} // namespace
