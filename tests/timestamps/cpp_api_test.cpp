// The C++ header over korvane-timestamps' C ABI, as a user's program links
// the library: what the header itself decides (handles, views, results,
// the stretches of a bulk call), not the parse the C tests cover.
#include <gtest/gtest.h>

#include <korvane/timestamps.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace DateParser;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::string_view isoFormat = "%Y-%m-%dT%H:%M:%S.%f%z";
// 2021-03-07T13:05:09.123Z
constexpr std::int64_t isoNanoseconds = 1615122309123000000;

// EXPECT rather than ASSERT, since ASSERT returns from the function and this one must return a
// handle. A format that fails to compile is reported here, and the caller goes on with the empty
// handle. The rvalue value() moves the handle out of the result.
CTimestampFormat compiled(std::string_view format) {
    CResult<CTimestampFormat> result = CTimestampFormat::compile(format);
    EXPECT_TRUE(result.ok()) << result.error().message();
    return std::move(result).value();
}

TEST(CppApi, OneTextToAnInstantOnTheSystemClock) {
    const CTimestampFormat format = compiled(isoFormat);
    // The view ends before the text does: the parse stops at its end.
    const std::string buffer = "2021-03-07T14:05:09.123+01:00 and more";
    // The first 29 characters are the 19 of the date and time, ".123" and "+01:00". One more
    // character in the view would make the status textLeft.
    const CResult<CTimestamp> t = format.parse(std::string_view(buffer).substr(0, 29));
    ASSERT_TRUE(t) << t.error().message();
    EXPECT_EQ(t->nanoseconds(), isoNanoseconds);
    // Built from chrono parts rather than from isoNanoseconds, so that timePoint() is checked
    // against something other than toTimePoint.
    const auto expected =
        std::chrono::system_clock::time_point(seconds(1615122309)) + milliseconds(123);
    EXPECT_EQ(t->timePoint(), expected);
    EXPECT_EQ(t->timePoint(), toTimePoint(isoNanoseconds));
    EXPECT_EQ(t->offset(), hours(1));
    EXPECT_TRUE(t->hasOffset());
    EXPECT_EQ(t->hour(), 14); // the text's own fields, before the offset
    // The fraction is the digits as an integer, so it needs the digit count to have a scale: .123
    // gives 123 with 3 digits, where .0123 would give 123 with 4.
    EXPECT_EQ(t->fraction(), 123U);
    EXPECT_EQ(t->fractionDigits(), 3);
    EXPECT_EQ(t->matched(), "2021-03-07T14:05:09.123+01:00");
    EXPECT_TRUE(t->zoneName().empty());

    // The whole buffer has text left after the timestamp, unless a prefix
    // will do.
    EXPECT_EQ(format.parse(buffer).status(), ETimestampStatus::textLeft);
    CParseOptions prefix;
    prefix.prefix = true;
    const CResult<CTimestamp> p = format.parse(buffer, prefix);
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->matchEnd(), 29U);
}

// The status is that of whichever step fails first, compile or parse. The line number goes into
// the trace, so a failed check names its row.
struct FailureRow {
    int line;
    std::string_view format;
    std::string_view text;
    ETimestampStatus status;
};

// The text with a NUL at its end is given its length, 11, because a view made from the bare
// literal would stop at the NUL and parse cleanly. Rows with a bad format leave the text empty, as
// it is never parsed.
const FailureRow failureRows[] = {
    {__LINE__, "%Y-%m-%d", "2021-03-x", ETimestampStatus::noMatch},
    {__LINE__, "%Y-%m-%d", "2021-02-30", ETimestampStatus::invalidTime},
    {__LINE__, "%Y-%m-%d", "2021-02-03 14:05", ETimestampStatus::textLeft},
    {__LINE__, "%Y-%m-%d", "", ETimestampStatus::noMatch},
    {__LINE__, "%Y-%m-%d", std::string_view("2021-02-03\0", 11), ETimestampStatus::textLeft},
    {__LINE__, "%Y-%m-%d %q", "", ETimestampStatus::badFormat},
    {__LINE__, "%Y-%m-%d %E", "", ETimestampStatus::badFormat},
};

TEST(CppApi, FailuresComeBackAsResults) {
    for (const FailureRow& row : failureRows) {
        SCOPED_TRACE(row.line);
        const CResult<CTimestampFormat> format = CTimestampFormat::compile(row.format);
        if (!format) {
            EXPECT_FALSE(format.value()); // no handle
            EXPECT_EQ(format.status(), row.status);
            EXPECT_FALSE(format.error().message().empty());
            // Strictly less: the offset is that of a byte inside the format. For a text below, the
            // offset may equal the size, because a text can fail by ending too soon; for the empty
            // text 0 is the only offset allowed.
            EXPECT_LT(format.error().offset(), row.format.size());
            continue;
        }
        const CResult<CTimestamp> parsed = format->parse(row.text);
        EXPECT_EQ(parsed.status(), row.status);
        EXPECT_EQ(parsed.error().status(), row.status);
        EXPECT_FALSE(parsed.error().message().empty());
        EXPECT_LE(parsed.error().offset(), row.text.size());
        // A failed result can still be read, and its instant is the noInstant marker rather than a
        // stale or zero time.
        EXPECT_EQ(parsed->nanoseconds(), noInstant);
    }
    // A format's problem names its byte.
    const CResult<CTimestampFormat> bad = CTimestampFormat::compile("%Y-%m-%d %q");
    // Bytes 0 to 7 are the three directives and their dashes, and 8 is the blank, so 9 is the '%'
    // of "%q", not the 'q'.
    EXPECT_EQ(bad.error().offset(), 9U);
}

// What a moved-from handle holds is the header's promise here: the checks
// of use after a move are off for this test.
// NOLINTBEGIN(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
TEST(CppApi, HandlesMoveAndFreeThemselves) {
    CTimestampFormat a = compiled("%Y-%m-%d");
    CTimestampFormat b = compiled(isoFormat);
    // Taken before the move, to show that the same C handle changes owner and is not compiled
    // again. It is only compared, never freed here.
    const korvane_ts_format* iso = b.get();
    a = std::move(b); // frees a's own format
    EXPECT_FALSE(b);
    EXPECT_EQ(a.get(), iso);
    CTimestampFormat c(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(c.isAware());
    EXPECT_EQ(c.parse("2021-03-07T14:05:09.123+01:00")->nanoseconds(), isoNanoseconds);
    // A moved-from handle is refused, not followed.
    EXPECT_EQ(a.parse("2021-03-07").status(), ETimestampStatus::badArgument);
    // A move assignment that freed its own format before taking the other's would leave c with a
    // freed one. The reference makes source and target the same object.
    CTimestampFormat& same = c;
    c = std::move(same); // keeps its format
    EXPECT_TRUE(c);

    CResult<CTimeZone> zone = CTimeZone::fixed(hours(-5));
    ASSERT_TRUE(zone);
    CTimeZone z = std::move(zone).value();
    EXPECT_FALSE(zone.value());
    EXPECT_EQ(z.offsetAt(toTimePoint(0)).value(), hours(-5));
    // release() gives up ownership, so the format's C function must free the zone here or it
    // leaks. z is then empty, and its destructor has nothing left to free.
    korvane_ts_zone_free(z.release());
    EXPECT_FALSE(z);
}
// NOLINTEND(bugprone-use-after-move,clang-analyzer-cplusplus.Move)

TEST(CppApi, ZonesPlaceLocalTimes) {
    const CTimestampFormat format = compiled("%Y-%m-%d %H:%M");
    const CResult<CTimeZone> fixed = CTimeZone::load("+05:30");
    ASSERT_TRUE(fixed) << fixed.error().message();
    CParseOptions options;
    // The options hold a pointer to the zone, so the result that owns it must outlive every parse
    // that uses them.
    options.zone = &fixed.value();
    const CResult<CTimestamp> t = format.parse("2021-03-07 14:05", options);
    ASSERT_TRUE(t) << t.error().message();
    // 1615122300 is 13:05Z, and 3600 more makes it 14:05 as if local time were UTC. Taking off
    // 5:30 gives 1615106100, which is 08:35Z.
    EXPECT_EQ(t->seconds(), 1615122300 - (5 * 3600 + 30 * 60) + 3600);
    // This tells whether the text carried an offset; a zone from the options does not count.
    EXPECT_FALSE(t->hasOffset());
    EXPECT_EQ(CTimeZone::fixed(hours(24)).status(), ETimestampStatus::badArgument);

    const CResult<CTimeZone> unknown = CTimeZone::load("Nowhere/Atlantis");
    EXPECT_EQ(unknown.status(), ETimestampStatus::unknownZone);
    EXPECT_FALSE(unknown.error().message().empty());

    // The skip leaves the test at once, so the checks that need no database stand above it.
    if (!CTimeZone::hasDatabase()) GTEST_SKIP() << "no tz database in this build";
    const CResult<CTimeZone> paris = CTimeZone::load("Europe/Paris");
    ASSERT_TRUE(paris) << paris.error().message();
    options.zone = &paris.value();
    // Clocks in Paris went from 02:00 to 03:00 that night, so 02:30 never occurred, and the
    // default rule refuses it.
    EXPECT_EQ(format.parse("2021-03-28 02:30", options).status(), ETimestampStatus::skippedTime);
    options.skipped = ELocalTimeRule::shiftForward;
    const CResult<CTimestamp> shifted = format.parse("2021-03-28 02:30", options);
    ASSERT_TRUE(shifted) << shifted.error().message();
    EXPECT_EQ(shifted->seconds(), 1616893200); // 01:00Z, the change
    // The instant of the change already has the new offset, so the shifted time reads 03:00 local,
    // not 03:30.
    EXPECT_EQ(paris->offsetAt(shifted->timePoint()).value(), hours(2));
}

// More texts than the header copies at a time, so that a failure's index
// and the outputs cross from one stretch to the next.
TEST(CppApi, BulkCallsOverColumns) {
    const CTimestampFormat format = compiled(isoFormat);
    std::vector<std::string> texts(1000, "2021-03-07T14:05:09.123+01:00");
    // The fraction stops after "12", and 'x' cannot begin an offset, so this one item fails with
    // noMatch.
    texts[700] = "2021-03-07T14:05:09.12x+01:00";
    texts[900] = "2021-03-07T14:05:10.000+01:00";
    // The views point into texts, which must not change or go away while they are in use.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        std::vector<std::int64_t> out(texts.size());
        const CBulkResult r = format.parseTexts(views, out, {}, threads);
        EXPECT_EQ(r.status(), ETimestampStatus::noMatch);
        EXPECT_EQ(r.failed(), 1U);
        EXPECT_EQ(r.firstFailed(), 700U);
        EXPECT_EQ(r.firstError().status(), ETimestampStatus::noMatch);
        EXPECT_EQ(out[0], isoNanoseconds);
        EXPECT_EQ(out[699], isoNanoseconds);
        EXPECT_EQ(out[700], noInstant);
        // 14:05:10.000 is 877 ms after 14:05:09.123. A right value here shows that items after the
        // failure are still parsed and land at their own index.
        EXPECT_EQ(out[900], isoNanoseconds + 877000000);
        EXPECT_EQ(out[999], isoNanoseconds);
    }
    std::vector<std::int64_t> out(texts.size());
    std::vector<std::uint8_t> status(texts.size());
    // The overload for an array of strings also fills a status for each item, so the failure at
    // 700 can be told from its neighbour.
    const CBulkResult strings =
        format.parseTexts(texts.data(), texts.size(), out.data(), status.data());
    EXPECT_EQ(strings.failed(), 1U);
    EXPECT_EQ(status[700], KORVANE_TS_NO_MATCH);
    EXPECT_EQ(status[701], KORVANE_TS_OK);
    std::vector<std::int64_t> shortOut(10);
    EXPECT_EQ(format.parseTexts(views, shortOut).status(), ETimestampStatus::outputTooShort);
    // No format at all fails no item, and says why.
    const CBulkResult none = CTimestampFormat().parseTexts(views, out);
    EXPECT_EQ(none.status(), ETimestampStatus::badArgument);
    EXPECT_EQ(none.failed(), 0U);
    EXPECT_FALSE(none.firstError().message().empty());

    // Each text is 29 characters and three NULs fill it to the record's 32. The explicit length
    // keeps those NULs in the string. Here they are padding, while a NUL after a text given to
    // parse() counts as text left.
    const std::string records = std::string("2021-03-07T14:05:09.123+01:00\0\0\0", 32) +
                                std::string("2021-03-07T14:05:10.000+01:00\0\0\0", 32);
    std::int64_t two[2] = {};
    ASSERT_TRUE(format.parseRecords(records, 32, two, 2));
    EXPECT_EQ(two[1], isoNanoseconds + 877000000);
}

TEST(CppApi, FindsATimestampInALine) {
    const CTimestampFormat format = compiled("%Y-%m-%d %H:%M:%S");
    const std::string_view line = "[worker 3] 2021-03-07 14:05:09 job done";
    const CResult<CTimestamp> t = format.find(line);
    ASSERT_TRUE(t) << t.error().message();
    // The match begins after the 11 characters of "[worker 3] ", so the lone 3 is not mistaken for
    // the start of a timestamp.
    EXPECT_EQ(t->matchBegin(), 11U);
    EXPECT_EQ(t->matched(), "2021-03-07 14:05:09");
    EXPECT_EQ(format.find("no time here").status(), ETimestampStatus::noMatch);
}

TEST(CppApi, DetectsAnUnknownFormat) {
    const std::string_view lines = "2021-03-07 14:05:09,123 INFO start\n"
                                   "2021-03-07 14:05:10,456 WARN slow\n";
    const CResult<CDetection> found = detectLines(lines);
    ASSERT_TRUE(found) << found.error().message();
    ASSERT_FALSE(found->empty());
    // The detected format is compiled and used again, which shows it is one the library itself
    // accepts. The match below includes ",123", so the format covers the fraction too.
    const CTimestampFormat format = compiled(found->front().format);
    EXPECT_EQ(format.find(lines)->matched(), "2021-03-07 14:05:09,123");

    // The first value could be read with day or month first, but 25 is no month, so only a
    // day-first format can count both.
    const std::vector<std::string_view> values = {"07/03/2021", "25/03/2021"};
    const CResult<CDetection> column = detectValues(values);
    ASSERT_TRUE(column) << column.error().message();
    EXPECT_EQ(column->front().count, 2U);
    EXPECT_EQ(detectValues(std::vector<std::string_view>{"not a date"}).status(),
              ETimestampStatus::notDetected);
}

} // namespace
