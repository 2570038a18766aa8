// The C ABI of korvane-timestamps: the layer's own cases read through it, and
// what only a boundary has (null pointers, lengths, sizes, statuses).
#include <korvane/timestamps.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/c_api.h"
#include "calendar.h"
#include "layer_cases.h"

namespace {

using layer_cases::formatRows;
using layer_cases::localRows;
using layer_cases::splitRows;

// Deleters that hand each handle back to the library that made it: Format and Zone free through
// the ABI's own calls, so a test that returns early on an ASSERT leaks nothing. unique_ptr skips
// the deleter for a null handle, so a refused compile or load needs no special case.
struct FormatFree {
    void operator()(korvane_ts_format* f) const { korvane_ts_format_free(f); }
};
struct ZoneFree {
    void operator()(korvane_ts_zone* z) const { korvane_ts_zone_free(z); }
};
using Format = std::unique_ptr<korvane_ts_format, FormatFree>;
using Zone = std::unique_ptr<korvane_ts_zone, ZoneFree>;

// A position of the result as an index, on 32-bit systems too.
std::size_t at(std::uint64_t position) {
    return static_cast<std::size_t>(position);
}

// Passes the length on its own and never relies on a terminator, so a NUL inside the text reaches
// the library as a byte of the format; the bad-argument test counts on that. The result is null
// when the format is refused, and the reason goes to error only if the caller gave one.
Format compile(const std::string& text, korvane_ts_error* error = nullptr) {
    return Format(korvane_ts_format_compile(text.data(), text.size(), error));
}

// Value initialization zeroes the whole struct, both local-time rules and the reserved words
// included, which matters because a nonzero reserved word is refused. The zone is only pointed to:
// whoever made it must keep it alive until the parse is over, and free it.
korvane_ts_options withFlags(std::uint32_t flags, const korvane_ts_zone* zone = nullptr) {
    korvane_ts_options options{};
    options.flags = flags;
    options.zone = zone;
    return options;
}

TEST(CApi, CompilesWhatTheLayerTakesAndNamesWhatItRefuses) {
    for (const auto& row : formatRows) {
        SCOPED_TRACE(row.line);
        korvane_ts_error error{};
        const Format format = compile(row.format, &error);
        // A row whose problem is none must compile; any other problem must give a null handle
        // together with a status, a place and a reason.
        const bool runs = row.problem == korvane::timestamps::FormatProblem::Kind::none;
        EXPECT_EQ(format != nullptr, runs);
        if (!runs) {
            EXPECT_EQ(error.status, KORVANE_TS_BAD_FORMAT);
            // Strictly less: the offset names a byte of the format itself, never the position just
            // past its end.
            EXPECT_LT(error.offset, std::strlen(row.format));
            EXPECT_NE(error.message[0], '\0');
        }
    }
    korvane_ts_error error{};
    // The exact wording and place for one case: in "%Y-%q" the bytes 0 to 2 are "%Y-", so the
    // directive that fails starts at byte 3, its percent sign.
    EXPECT_EQ(compile("%Y-%q", &error), nullptr);
    EXPECT_STREQ(error.message, "'%q' is no directive");
    EXPECT_EQ(error.offset, 3U);
}

// The layer's split cases, read from a text with no NUL after it (text may
// follow: the rows' formats were compiled so).
TEST(CApi, ReadsTheLayersSplitCasesAsItsOwnRunDoes) {
    for (const auto& row : splitRows) {
        SCOPED_TRACE(row.line);
        const Format format = compile(row.format);
        ASSERT_NE(format, nullptr);
        const std::string text = row.text;
        // A vector holds exactly the text's bytes, where std::string would keep a NUL after them.
        // For an empty text data() may be null with size 0, which the parse has to take as an
        // empty text and not as a bad argument.
        const std::vector<char> bytes(text.begin(), text.end());
        // With the prefix flag, text left after the format is no failure; without it such a row
        // would end as KORVANE_TS_TEXT_LEFT.
        const korvane_ts_options options = withFlags(KORVANE_TS_PREFIX);
        korvane_ts_result result;
        korvane_ts_error error{};
        const std::int32_t status =
            korvane_ts_parse(format.get(), bytes.data(), bytes.size(), &options, &result, &error);
        // A negative count marks a row that must not match. The offset may equal the size here,
        // unlike a format's, since a text can fail by ending too soon; the instant fields are then
        // not compared.
        if (row.consumed < 0) {
            EXPECT_EQ(status, KORVANE_TS_NO_MATCH);
            EXPECT_LE(error.offset, bytes.size());
            continue;
        }
        ASSERT_EQ(status, KORVANE_TS_OK) << error.message;
        EXPECT_EQ(result.end, static_cast<std::uint64_t>(row.consumed));
        // The row holds the local clock and its distance east of UTC, so the instant is their
        // difference: 14:05:09 at 3600 is 13:05:09 UTC.
        EXPECT_EQ(result.seconds, row.local - row.offset);
        EXPECT_EQ(result.offset, row.offset);
        EXPECT_EQ(result.fraction, row.fraction);
    }
}

// The layer's local-time cases, as texts of the zone's clock.
TEST(CApi, PlacesLocalTimesByTheRuleGiven) {
    // The rows name zones that have to be loaded by name, so without a database each load would
    // fail for a reason that has nothing to do with the rule under test.
    if (korvane_ts_has_tz_database() == 0) GTEST_SKIP() << "no tz database in this build";
    const Format format = compile("%Y-%m-%d %H:%M:%S.%f");
    ASSERT_NE(format, nullptr);
    for (const auto& row : localRows) {
        SCOPED_TRACE(row.line);
        const Zone zone(korvane_ts_zone_load(row.zone, std::strlen(row.zone), nullptr));
        ASSERT_NE(zone, nullptr);
        // The row gives local time as a count of seconds; it is turned into calendar fields and
        // printed, so that the parse has to read the clock back from text before it places it.
        const tm fields = korvane::timestamps::recordOf(row.local);
        char civil[64];
        const std::size_t length = std::strftime(civil, sizeof civil, "%Y-%m-%d %H:%M:%S", &fields);
        // The nine digits stand for 5 nanoseconds, so a placement that loses or changes the part
        // below the second shows up against the row's nanoseconds.
        const std::string text = std::string(civil, length) + ".000000005";
        using Rule = korvane::timestamps::LocalRule;
        // Translates the layer's enum into the ABI's constants. The last branch takes whatever is
        // not named before it, so a rule added to the enum would be tested as a backward shift
        // until it gets a branch of its own.
        const std::int32_t rule = row.rule == Rule::refuse          ? KORVANE_TS_RULE_RAISE
                                  : row.rule == Rule::earlier       ? KORVANE_TS_RULE_EARLIEST
                                  : row.rule == Rule::later         ? KORVANE_TS_RULE_LATEST
                                  : row.rule == Rule::notATime      ? KORVANE_TS_RULE_NOT_A_TIME
                                  : row.rule == Rule::shiftForward  ? KORVANE_TS_RULE_SHIFT_FORWARD
                                                                    : KORVANE_TS_RULE_SHIFT_BACKWARD;
        korvane_ts_options options = withFlags(0, zone.get());
        // The skipped time gets the rule as it is. The test for the repeated one compares numbers,
        // so it holds only while both shift constants lie above the other rules; a shift passed
        // for a repeated time would be refused as a bad argument before anything is placed.
        options.skipped = rule;
        // A repeated time takes no shift: the layer treats one as refuse.
        options.repeated = rule >= KORVANE_TS_RULE_SHIFT_FORWARD ? KORVANE_TS_RULE_RAISE : rule;
        korvane_ts_result result;
        korvane_ts_error error{};
        const std::int32_t status =
            korvane_ts_parse(format.get(), text.data(), text.size(), &options, &result, &error);
        using Outcome = korvane::timestamps::PlacedTime::Outcome;
        switch (row.outcome) {
        case Outcome::placed:
            ASSERT_EQ(status, KORVANE_TS_OK) << error.message;
            EXPECT_EQ(result.seconds, row.seconds);
            EXPECT_EQ(result.subsecond, row.nanoseconds);
            // The single 64-bit instant must agree with its two parts; the product has to fit in
            // 64 bits, so a row for a placed time must lie within the years such a count can hold.
            EXPECT_EQ(result.nanoseconds, row.seconds * 1000000000 + row.nanoseconds);
            // The text itself carries no offset. The one applied came from the zone, and the
            // result must not claim that it was read.
            EXPECT_EQ(result.has_offset, 0);
            break;
        case Outcome::skipped:
            EXPECT_EQ(status, KORVANE_TS_SKIPPED_TIME);
            break;
        case Outcome::repeated:
            EXPECT_EQ(status, KORVANE_TS_REPEATED_TIME);
            break;
        case Outcome::notATime:
            EXPECT_EQ(status, KORVANE_TS_NOT_A_TIME);
            // INT64_MIN is the mark for no instant, and it must be there although the caller asked
            // for this outcome by its rule.
            EXPECT_EQ(result.nanoseconds, INT64_MIN);
            break;
        // No row should expect this outcome; one that does fails the test instead of passing
        // unchecked.
        case Outcome::unknown:
            ADD_FAILURE();
        }
    }
}

// One text through one format with default options. The message must be non-null in a row that
// fails, since the test builds its comparison from it, and it is not looked at in a row that
// succeeds.
struct OutcomeRow {
    int line;
    const char* format;
    const char* text;
    std::int32_t status;
    std::int64_t nanoseconds; // for KORVANE_TS_OK
    const char* message;      // the start of the reason, for a failure
};

// What the boundary adds to the layer: every status a parse has, the reason
// worded as korvane_date words it.
const OutcomeRow outcomeRows[] = {
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123+01:00", KORVANE_TS_OK,
     1615122309123000000, nullptr},
    {__LINE__, "%s.%f", "-1.25", KORVANE_TS_OK, -1250000000, nullptr}, // the fraction is the epoch's
    {__LINE__, "%Y-%m-%d", "2021-02-30", KORVANE_TS_INVALID_TIME, 0,
     "'2021-02-30' is no date and time: February 2021 has 28 days"}, // never rolled into March
    {__LINE__, "%Y-%m-%dT%H:%M%z", "2021-03-07T14:05+25:00", KORVANE_TS_NO_MATCH, 0,
     "%z at byte 16 (Z, +hh"}, // an offset is under a day
    {__LINE__, "%Y-%m-%d", "2021-13-07", KORVANE_TS_NO_MATCH, 0, "%m at byte 5"},
    {__LINE__, "%Y-%m-%d", "2021-03-07 14:05", KORVANE_TS_TEXT_LEFT, 0,
     "unconverted data remains at byte 10: ' 14:05'"},
    {__LINE__, "%Y-%m-%d", "2262-04-12", KORVANE_TS_OUT_OF_RANGE, 0, "'2262-04-12' is out of the range"},
    {__LINE__, "%H:%M:%S", "23:59:60", KORVANE_TS_INVALID_TIME, 0,
     "'23:59:60' is no date and time: second 60"},
    {__LINE__, "%b %d", "mar 07", KORVANE_TS_NO_MATCH, 0, "%b at byte 0 (English names, case-sensitive"},
    {__LINE__, "%Y", "", KORVANE_TS_NO_MATCH, 0, "%Y at byte 0"},
};

// Runs each row with null options: the whole text has to be used, and a text without an offset is
// taken as UTC. A failure must show in three places at once, namely the returned status, the error
// record and the instant.
TEST(CApi, GivesEachOutcomeWithItsReason) {
    for (const OutcomeRow& row : outcomeRows) {
        SCOPED_TRACE(row.line);
        const Format format = compile(row.format);
        ASSERT_NE(format, nullptr);
        korvane_ts_result result;
        korvane_ts_error error{};
        const std::int32_t status =
            korvane_ts_parse(format.get(), row.text, std::strlen(row.text), nullptr, &result, &error);
        // The message is streamed so that an unexpected failure explains itself; the error is
        // zeroed first, so on success it is at worst an empty string.
        EXPECT_EQ(status, row.status) << error.message;
        if (row.status == KORVANE_TS_OK) {
            EXPECT_EQ(result.nanoseconds, row.nanoseconds);
        } else {
            EXPECT_EQ(error.status, row.status);
            // rfind with position 0 can match only at the very start, so this is a prefix test: a
            // row may give just the beginning of a long reason, but a reason that merely contains
            // those words does not pass.
            EXPECT_EQ(std::string(error.message).rfind(row.message, 0), 0U) << error.message;
            EXPECT_EQ(result.nanoseconds, INT64_MIN);
        }
    }
}

TEST(CApi, TheResultCarriesTheFieldsTheZoneWordAndWhereReadingStopped) {
    const Format format = compile("%a %d %b %Y %H:%M:%S.%f %Z");
    ASSERT_NE(format, nullptr);
    const std::string text = "Sun 07 Mar 2021 14:05:09.5 UTC and more";
    // The text goes on after the zone word, so the prefix flag is needed for the parse to succeed
    // and report where it stopped.
    const korvane_ts_options options = withFlags(KORVANE_TS_PREFIX);
    korvane_ts_result r;
    ASSERT_EQ(korvane_ts_parse(format.get(), text.data(), text.size(), &options, &r, nullptr),
              KORVANE_TS_OK);
    EXPECT_EQ(r.year, 2021);
    EXPECT_EQ(r.month, 3);
    EXPECT_EQ(r.day, 7);
    // Weekdays count from Sunday as 0, while the day of the year counts from 1: 31 days of
    // January, 28 of February and 7 of March make 66.
    EXPECT_EQ(r.weekday, 0);
    EXPECT_EQ(r.yearday, 66);
    // The fraction is kept as the digits read, and the digit count gives their scale: 5 with one
    // digit is 5 * 10^8 nanoseconds, the subsecond below. The count is what tells ".5" from ".05".
    EXPECT_EQ(r.fraction, 5U);
    EXPECT_EQ(r.fraction_digits, 1);
    EXPECT_EQ(r.subsecond, 500000000U);
    // Places are byte positions in the caller's text, not pointers or copies. Here the zone word
    // starts at 27 with length 3, so reading ends at 30, just before the space.
    EXPECT_EQ(text.substr(at(r.zone_name_begin), at(r.zone_name_length)), "UTC");
    EXPECT_EQ(text.substr(at(r.end)), " and more");

    // Found inside a line, never inside a run of digits.
    const Format iso = compile("%Y-%m-%d %H:%M:%S");
    // The first date would match from its second digit, "2021-03-07 14:05:09" at byte 4, but a
    // digit stands right before it. The search has to pass over it and report the date at bytes 27
    // to 46.
    const std::string line = "id=12021-03-07 14:05:09 at 2021-03-07 14:05:10 end";
    ASSERT_EQ(korvane_ts_find(iso.get(), line.data(), line.size(), nullptr, &r, nullptr),
              KORVANE_TS_OK);
    EXPECT_EQ(line.substr(at(r.begin), at(r.end - r.begin)), "2021-03-07 14:05:10");
    EXPECT_EQ(r.nanoseconds, 1615125910000000000);
}

// Every field of a result, in order, for comparing two of them.
std::vector<std::int64_t> fieldsOf(const korvane_ts_result& r) {
    // A braced list refuses narrowing, so the 64-bit unsigned positions need a cast, while the
    // other fields convert without one. A field added to korvane_ts_result has to be added here by
    // hand, or the comparison of the two readings will not see it.
    return {r.nanoseconds, r.seconds, r.subsecond, r.offset, r.has_offset, r.year, r.month, r.day,
            r.hour, r.minute, r.second, r.weekday, r.yearday, r.fraction, r.fraction_digits,
            static_cast<std::int64_t>(r.begin), static_cast<std::int64_t>(r.end),
            static_cast<std::int64_t>(r.zone_name_begin),
            static_cast<std::int64_t>(r.zone_name_length)};
}

// Whole ISO 8601 texts are read where they lie, without the layer's own
// parse: every field and every status the same as that parse gives, at the
// edges of each part the quick reading decides (or hands over).
TEST(CApi, TheQuickReadingOfIsoTextsEqualsTheLayersParse) {
    // Each format meets every text, so most pairs do not fit each other; both readings must then
    // agree on the refusal as well.
    const char* const formats[] = {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%dT%H:%M:%S.%f",
                                   "%Y-%m-%dT%H:%M:%S%z", "%Y-%m-%d %H:%M:%S.%f%z",
                                   "%Y-%m-%dT%H:%M:%S,%fZ"};
    // Neighbours on both sides of a limit: eight, nine and ten digits of fraction, offsets of
    // 23:59 and 24:00, 29 February in a leap year and in a common one, and dates around the first
    // and last instants that 64-bit nanoseconds can hold. Each text has at least 19 characters,
    // which the records further down rely on.
    const char* const texts[] = {
        "2021-03-07T14:05:09", "2021-03-07 14:05:09.123+01:00", "2021-03-07T14:05:09.5Z",
        "2021-03-07T14:05:09z", "2021-03-07T14:05:09+05", "2021-03-07T14:05:09-0930",
        "2021-03-07T14:05:09.123456789+01:00", "2021-03-07T14:05:09.1234567891",
        "2021-03-07T14:05:09.12345678", "2021-03-07T14:05:09.123456789",
        "2021-03-07T14:05:09+23:59", "2021-03-07T14:05:09+24:00", "2021-03-07T14:05:09+01:60",
        "2021-03-07T14:05:09+01:00:30", "2021-03-07T14:05:09+01:0", "2021-03-07T14:05:09+1",
        "2021-03-07T14:05:09.Z", "2021-03-07T14:05:09+01:00 ", "2021-03-07T14:05:60Z",
        "2020-02-29T00:00:00Z", "2021-02-29T00:00:00Z", "0001-01-01T00:00:00Z",
        "0000-12-31T23:59:59Z", "1677-09-21T00:12:44Z", "1678-01-01T00:00:00+01:00",
        "2261-12-31T23:59:59-01:00", "2262-04-11T23:47:16Z", "9999-12-31T23:59:59.999999999Z",
        "1969-12-31T23:59:59.999Z", "2021-13-07T14:05:09Z", "2021-03-07t14:05:09",
        "2021-03-07T14:05:09,5Z", "2021-03-07T14:05:09.5+01:00"};
    for (const char* f : formats) {
        const Format format = compile(f);
        ASSERT_NE(format, nullptr) << f;
        for (const char* text : texts) {
            // The zone, one hour east, changes the instant only of texts without an offset of
            // their own, so both ways of finding the offset are compared.
            for (const bool withZone : {false, true}) {
                korvane_ts_error error{};
                korvane_ts_zone* zone =
                    withZone ? korvane_ts_zone_fixed(3600, &error) : nullptr;
                const korvane_ts_options options = withFlags(0, zone);
                // Neither result is initialized, yet all their fields are compared whatever the
                // status. A parse that fails must therefore fill in the whole result too, or the
                // comparison would read leftovers.
                korvane_ts_result quick;
                korvane_ts_result layer;
                // In a buffer of its exact size, so that a read past it shows.
                const std::vector<char> bytes(text, text + std::strlen(text));
                // The same call twice, through the public entry point and through the internal one
                // that skips the quick reading. The status is compared first, then every field.
                const std::int32_t status = korvane_ts_parse(format.get(), bytes.data(),
                                                             bytes.size(), &options, &quick, nullptr);
                EXPECT_EQ(status, korvane::timestamps::api::parseWithoutShortcut(
                                      format.get(), bytes.data(), bytes.size(), &options, &layer,
                                      nullptr))
                    << f << " on " << text;
                EXPECT_EQ(fieldsOf(quick), fieldsOf(layer))
                    << f << " on " << text << (withZone ? " in a zone" : "");
                // Freed by hand, so the checks above are EXPECTs: an ASSERT would return from the
                // test before this line. Without a zone the pointer is null, and the call has to
                // accept that.
                korvane_ts_zone_free(zone);
            }
        }
        // The bulk calls read the same items the same way, as spans and as
        // records of the longest text's size and more.
        std::vector<korvane_ts_text> spans;
        // What the bulk calls must give, built from single parses: the instant for an item that
        // parses and INT64_MIN for one that fails.
        std::vector<std::int64_t> expected;
        std::size_t longest = 0;
        for (const char* text : texts) {
            spans.push_back({text, std::strlen(text)});
            longest = std::max(longest, std::strlen(text));
            korvane_ts_result r;
            expected.push_back(korvane_ts_parse(format.get(), text, std::strlen(text), nullptr, &r,
                                                nullptr) == KORVANE_TS_OK
                                   ? r.nanoseconds
                                   : INT64_MIN);
        }
        std::vector<std::int64_t> out(spans.size());
        // The returned status is dropped on purpose: with this mix of texts some items fail under
        // each format, and only the array of instants is under test.
        static_cast<void>(korvane_ts_parse_texts(format.get(), spans.data(), spans.size(), nullptr,
                                                 out.data(), out.size(), nullptr, 1, nullptr));
        EXPECT_EQ(out, expected) << f;
        // Records of 19 bytes cut the longer texts and hold the shortest whole.
        for (const std::size_t size : {longest, longest + 3, std::size_t{19}}) {
            // The zero fill gives each text shorter than its record the NUL that ends it. The
            // longest text has 35 characters, so in records of 35 it fills its own to the last
            // byte and has no NUL.
            std::vector<char> records(spans.size() * size, '\0');
            // The expected values are worked out anew for each size, as a cut text may parse where
            // the whole did not: "2021-03-07T14:05:09.5Z" cut to 19 bytes is
            // "2021-03-07T14:05:09", which the first format accepts.
            std::vector<std::int64_t> cut;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                const std::size_t kept = std::min(size, spans[i].length);
                std::memcpy(&records[i * size], spans[i].data, kept);
                korvane_ts_result r;
                cut.push_back(korvane_ts_parse(format.get(), spans[i].data, kept, nullptr, &r,
                                               nullptr) == KORVANE_TS_OK
                                  ? r.nanoseconds
                                  : INT64_MIN);
            }
            // Cleared so that instants left from the call before cannot pass for this call's
            // output.
            std::fill(out.begin(), out.end(), 0);
            static_cast<void>(korvane_ts_parse_records(format.get(), records.data(), size,
                                                       spans.size(), nullptr, out.data(),
                                                       out.size(), nullptr, 1, nullptr));
            EXPECT_EQ(out, cut) << f << " in records of " << size;
        }
    }
}

TEST(CApi, ZonesComeByNameFromAFolderOrAsOffsets) {
    korvane_ts_error error{};
    // A name may be an offset itself, which needs no database: five and a half hours east are 5 *
    // 3600 + 30 * 60 = 19800 seconds.
    const Zone plus(korvane_ts_zone_load("+05:30", 6, &error));
    ASSERT_NE(plus, nullptr);
    std::int32_t offset = 0;
    EXPECT_EQ(korvane_ts_zone_offset_at(plus.get(), 0, &offset), KORVANE_TS_OK);
    EXPECT_EQ(offset, 19800);
    // An offset of a day or more, a name no zone has, a path that climbs out of the folder and an
    // absolute path all get the same status, so the caller sees just an unknown zone.
    for (const char* refused : {"+25:00", "Mars/Base", "../../etc/passwd", "/etc/passwd"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(korvane_ts_zone_load(refused, std::strlen(refused), &error), nullptr);
        EXPECT_EQ(error.status, KORVANE_TS_UNKNOWN_ZONE);
    }
    // Given as a number, a whole day is a bad argument and not an unknown zone, as no name was
    // looked up; an offset has to stay under 86400 seconds.
    EXPECT_EQ(korvane_ts_zone_fixed(86400, &error), nullptr);
    EXPECT_EQ(error.status, KORVANE_TS_BAD_ARGUMENT);
    // A plain return and not a skip, because the checks above needed no database and their outcome
    // should count.
    if (korvane_ts_has_tz_database() == 0) return;
    const Zone paris(korvane_ts_zone_load_from("/usr/share/zoneinfo", 19, "Europe/Paris", 12, &error));
    ASSERT_NE(paris, nullptr) << error.message;
    // The instant is 10:00 UTC on 1 July 2021, when Paris keeps summer time, two hours east. In
    // winter the answer would be 3600, so this shows that the zone's rules are used and not one
    // fixed offset.
    EXPECT_EQ(korvane_ts_zone_offset_at(paris.get(), 1625133600, &offset), KORVANE_TS_OK);
    EXPECT_EQ(offset, 7200);
    // The path leads back into the very folder given, so a check of where it ends up would let it
    // through; the name is refused for its ".." all the same.
    EXPECT_EQ(korvane_ts_zone_load_from("/usr/share/zoneinfo", 19, "../zoneinfo/UTC", 15, &error),
              nullptr);
}

TEST(CApi, BulkCallsMarkEachItemAndNameTheFirstFailureWhateverTheThreads) {
    const Format format = compile("%Y-%m-%dT%H:%M:%S");
    ASSERT_NE(format, nullptr);
    // Enough items for several threads, two of them bad, far apart.
    std::vector<std::string> texts(100000, "2021-03-07T14:05:09");
    texts[70001] = "2021-03-07T14:05:61"; // the library's %S takes 61, a time does not
    texts[90000] = "2021-13-07T00:00:00";
    // The items point into the strings, so texts must be neither changed nor resized from here
    // until the last bulk call.
    std::vector<korvane_ts_text> items;
    items.reserve(texts.size());
    for (const std::string& t : texts) items.push_back({t.data(), t.size()});
    // One thread and four must give the same answer. The first failure is the one with the lowest
    // index, 70001, even if another thread comes to item 90000 sooner.
    for (const std::int32_t threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // New arrays in each round, so that the second cannot pass on what the first one wrote.
        std::vector<std::int64_t> out(items.size());
        std::vector<std::uint8_t> status(items.size());
        korvane_ts_bulk_summary summary;
        EXPECT_EQ(korvane_ts_parse_texts(format.get(), items.data(), items.size(), nullptr,
                                         out.data(), out.size(), status.data(), threads, &summary),
                  KORVANE_TS_INVALID_TIME);
        EXPECT_EQ(summary.failed, 2U);
        EXPECT_EQ(summary.first_failed, 70001U);
        EXPECT_STREQ(summary.first_error.message,
                     "'2021-03-07T14:05:61' is no date and time: second 61 is out of range 0-59");
        EXPECT_EQ(out[0], 1615125909000000000);
        EXPECT_EQ(out[70001], INT64_MIN);
        // The two bad items fail differently: second 61 is read and then refused as a time, while
        // month 13 already fails to match. The call returns the status of the first, and each item
        // keeps its own in the array.
        EXPECT_EQ(status[90000], KORVANE_TS_NO_MATCH);
    }
    // Fixed-width records: a text ends at its first NUL or at its end.
    const char records[] = "2021-03-07T14:05:092021-03-07T14:05:1\0\0";
    // Two records of 19 bytes each: the first is full and runs straight into the second, which
    // ends at a NUL after 18. Its seconds are the single digit "1", hence 14:05:01 and the instant
    // 1615125901.
    std::int64_t out[2];
    EXPECT_EQ(korvane_ts_parse_records(format.get(), records, 19, 2, nullptr, out, 2, nullptr, 1,
                                       nullptr),
              KORVANE_TS_OK);
    EXPECT_EQ(out[1], 1615125901000000000);
}

TEST(CApi, DetectsTheFormatOfLinesAndOfValues) {
    // Both lines have the same form, so they give one format with a count of 2 and not two
    // entries. The day is padded with a space, which is why %e is expected and not %d.
    const std::string lines = "Mar  7 14:05:09 host sshd[1]: x\nMar  7 14:05:10 host sshd[1]: y\n";
    korvane_ts_detected found[4];
    std::size_t count = 0;
    korvane_ts_error error{};
    ASSERT_EQ(korvane_ts_detect_lines(lines.data(), lines.size(), 0, found, 4, &count, &error),
              KORVANE_TS_OK)
        << error.message;
    ASSERT_EQ(count, 1U);
    EXPECT_STREQ(found[0].format, "%b %e %H:%M:%S");
    EXPECT_EQ(found[0].count, 2U);
    EXPECT_EQ(korvane_ts_detect_lines("no time\n", 8, 0, found, 4, &count, &error),
              KORVANE_TS_NOT_DETECTED);

    // Values: the day's place undecided until a flag or a day over 12 says.
    const korvane_ts_text values[] = {{"01/02/2021", 10}, {"03/04/2021", 10}, {"NaT", 3}};
    // Both dates can be read day first or month first, and the two readings give different times,
    // so nothing is chosen. "NaT" neither decides the matter nor spoils the detection once the
    // flag settles it.
    EXPECT_EQ(korvane_ts_detect_values(values, 3, 0, found, 4, &count, &error),
              KORVANE_TS_NOT_DETECTED);
    EXPECT_NE(std::strstr(error.message, "as different times"), nullptr) << error.message;
    ASSERT_EQ(korvane_ts_detect_values(values, 3, KORVANE_TS_DAY_FIRST, found, 4, &count, &error),
              KORVANE_TS_OK);
    EXPECT_STREQ(found[0].format, "%d/%m/%Y");
    // One value settles the order for all: 25 can be no month, so the first number is the day, in
    // "01/02/2021" as well, with no flag needed.
    const korvane_ts_text later[] = {{"01/02/2021", 10}, {"25/04/2021", 10}};
    ASSERT_EQ(korvane_ts_detect_values(later, 2, 0, found, 4, &count, &error), KORVANE_TS_OK);
    EXPECT_STREQ(found[0].format, "%d/%m/%Y");
    // With room for no entry the call fails but still sets the count, so a caller can learn from
    // it how large the array must be.
    EXPECT_EQ(korvane_ts_detect_values(later, 2, 0, found, 0, &count, &error),
              KORVANE_TS_OUTPUT_TOO_SHORT);
    EXPECT_EQ(count, 1U);
}

// Every entry point given what a careless caller passes: a status and a
// reason, nothing written past the caller's buffers.
TEST(CApi, RefusesBadArgumentsWithAReason) {
    korvane_ts_error error{};
    // Null is refused for a format even at length 0, whereas a null text of length 0 is read
    // further down as an empty text.
    EXPECT_EQ(korvane_ts_format_compile(nullptr, 0, &error), nullptr);
    EXPECT_EQ(error.status, KORVANE_TS_BAD_ARGUMENT);
    // One byte over the limit; the status is that of a bad format, not of a bad argument, since
    // the pointer and the length are in order.
    const std::string longFormat(KORVANE_TS_MAX_FORMAT + 1, 'x');
    EXPECT_EQ(compile(longFormat, &error), nullptr);
    EXPECT_EQ(error.status, KORVANE_TS_BAD_FORMAT);
    // The length of 5 keeps the NUL and what follows in the string; a compile that stopped at the
    // NUL would accept "%Y". The offset 2 is the NUL's own place.
    EXPECT_EQ(compile(std::string("%Y\0%m", 5), &error), nullptr);
    EXPECT_EQ(error.offset, 2U);
    EXPECT_EQ(korvane_ts_zone_load(nullptr, 3, &error), nullptr);

    const Format format = compile("%Y-%m-%d");
    korvane_ts_result result;
    EXPECT_EQ(korvane_ts_parse(nullptr, "x", 1, nullptr, &result, &error), KORVANE_TS_BAD_ARGUMENT);
    EXPECT_EQ(korvane_ts_parse(format.get(), nullptr, 1, nullptr, &result, &error),
              KORVANE_TS_BAD_ARGUMENT);
    EXPECT_EQ(korvane_ts_parse(format.get(), "x", 1, nullptr, nullptr, &error),
              KORVANE_TS_BAD_ARGUMENT);
    EXPECT_EQ(korvane_ts_parse(format.get(), nullptr, 0, nullptr, &result, nullptr),
              KORVANE_TS_NO_MATCH); // an empty text, with no record of why asked for
    // A flag bit the library does not know is refused, not ignored, though the text itself would
    // parse.
    korvane_ts_options options = withFlags(0x80);
    EXPECT_EQ(korvane_ts_parse(format.get(), "2021-03-07", 10, &options, &result, &error),
              KORVANE_TS_BAD_ARGUMENT);
    options = withFlags(0);
    options.repeated = KORVANE_TS_RULE_SHIFT_FORWARD; // only a skipped time shifts
    EXPECT_EQ(korvane_ts_parse(format.get(), "2021-03-07", 10, &options, &result, &error),
              KORVANE_TS_BAD_ARGUMENT);
    options = withFlags(0);
    // Reserved words must be zero, which is why options are zeroed as a whole before the fields in
    // use are set.
    options.reserved[4] = 1;
    EXPECT_EQ(korvane_ts_parse(format.get(), "2021-03-07", 10, &options, &result, &error),
              KORVANE_TS_BAD_ARGUMENT);

    // An output array too short is refused before anything is written.
    const korvane_ts_text texts[] = {{"2021-03-07", 10}, {"2021-03-08", 10}};
    // The sevens are a mark no parse of these texts could leave, so a changed first element shows
    // that something was written before the refusal.
    std::int64_t out[3] = {7, 7, 7};
    korvane_ts_bulk_summary summary;
    EXPECT_EQ(korvane_ts_parse_texts(format.get(), texts, 2, nullptr, out, 1, nullptr, 1, &summary),
              KORVANE_TS_OUTPUT_TOO_SHORT);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(korvane_ts_parse_texts(format.get(), nullptr, 2, nullptr, out, 3, nullptr, 1, &summary),
              KORVANE_TS_BAD_ARGUMENT);
    // The size times the count does not fit in size_t and would wrap to a smaller number. The data
    // is a single character, so the call has to refuse before it reads a record.
    EXPECT_EQ(korvane_ts_parse_records(format.get(), "x", SIZE_MAX / 2, 3, nullptr, out, 3, nullptr,
                                       1, &summary),
              KORVANE_TS_BAD_ARGUMENT);
    // A null text with a length is a failure of that item alone: the second item is still parsed,
    // and the call returns the first one's status.
    const korvane_ts_text holes[] = {{nullptr, 4}, {"2021-03-08", 10}};
    std::uint8_t status[2];
    EXPECT_EQ(korvane_ts_parse_texts(format.get(), holes, 2, nullptr, out, 2, status, 1, &summary),
              KORVANE_TS_BAD_ARGUMENT);
    EXPECT_EQ(status[1], KORVANE_TS_OK);
    std::size_t count = 0;
    // Room for one entry is claimed but no array is given, which is refused before any detection.
    EXPECT_EQ(korvane_ts_detect_lines("x", 1, 0, nullptr, 1, &count, &error),
              KORVANE_TS_BAD_ARGUMENT);
    // The two flags contradict each other, and neither is given priority over the other.
    EXPECT_EQ(korvane_ts_detect_values(texts, 2, KORVANE_TS_DAY_FIRST | KORVANE_TS_MONTH_FIRST,
                                       nullptr, 0, &count, &error),
              KORVANE_TS_BAD_ARGUMENT);
    EXPECT_STREQ(korvane_ts_status_name(KORVANE_TS_NOT_DETECTED), "not detected");
    EXPECT_STREQ(korvane_ts_status_name(-1), "unknown status");
    // The header's number is fixed when the test is compiled and the function answers from the
    // library, so a header and a library that do not belong together are found here.
    EXPECT_EQ(korvane_ts_version(), static_cast<std::uint32_t>(KORVANE_TS_VERSION_NUMBER));
}

// A text of a gigabyte: read (and refused) or refused for memory, never a
// crash; its copy is the thread's, freed with it.
TEST(CApi, AGigabyteTextIsAStatus) {
    constexpr std::size_t size = std::size_t{1} << 30;
    // Plain new leaves the characters unset, where make_unique would write the whole gigabyte, and
    // the nothrow form gives null instead of an exception when the memory is refused.
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (text == nullptr) GTEST_SKIP() << "no gigabyte to be had here";
    // Only its start is written: the rest stays the system's zero pages.
    std::memcpy(text.get(), "2021", 4);
    const Format format = compile("%Y");
    // The lambda holds references to the text and the format, so the thread has to be joined
    // before either goes out of scope.
    std::thread reader([&] {
        korvane_ts_result result;
        korvane_ts_error error{};
        const std::int32_t status =
            korvane_ts_parse(format.get(), text.get(), size, nullptr, &result, &error);
        // Two outcomes are right, depending on the memory at hand: %Y takes the four digits and
        // the rest is left over, or there is no room to work on the text.
        EXPECT_TRUE(status == KORVANE_TS_TEXT_LEFT || status == KORVANE_TS_NO_MEMORY) << status;
    });
    reader.join();
}

} // namespace
