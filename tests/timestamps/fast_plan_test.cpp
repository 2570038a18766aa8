// The compiled fast path: it answers for the usual shapes, and wherever it
// answers (a failure too), or hands over, the result is the library's walk,
// field for field and position for position.
#include <gtest/gtest.h>

#include <string>

#include "../tm_record.h"
#include "fast_plan.h"
#include "format_check.h"
#include "format_split.h"

namespace ts = korvane::timestamps;

namespace {

// A text through CompiledFormat::run (the plan, then the walk) and through
// the walk alone, each on a copy of its own, from the same record.
struct BothWays {
    long fastAt; // where each stopped, as offsets into the text, or -1
    long walkAt;
    tm fast;
    tm walked;
    ts::ExtraFields fastFields;
    ts::ExtraFields walkFields;
};

BothWays runBothWays(const ts::CompiledFormat& compiled, const std::string& text, const tm& start) {
    std::string fastText = text;
    std::string walkText = text;
    BothWays both{-1, -1, start, start, {}, {}};
    ts::MeridiemCache fastCache;
    ts::MeridiemCache walkCache;
    char* const fastBegin = &fastText[0];
    char* const walkBegin = &walkText[0];
    const char* fastStop = compiled.run(fastBegin, fastBegin + fastText.size(), both.fast,
                                        both.fastFields, fastCache);
    const char* walkStop = compiled.walk(walkBegin, walkBegin + walkText.size(), both.walked,
                                         both.walkFields, walkCache);
    both.fastAt = fastStop != nullptr ? static_cast<long>(fastStop - fastBegin) : -1;
    both.walkAt = walkStop != nullptr ? static_cast<long>(walkStop - walkBegin) : -1;
    return both;
}

// What every comparison asks: the same end (or none) and the same fields.
void expectAlike(const BothWays& both) {
    EXPECT_EQ(both.fastAt, both.walkAt);
    EXPECT_TRUE(testing_support::sameBytes(both.fast, both.walked));
    EXPECT_EQ(both.fastFields.fractionDigits, both.walkFields.fractionDigits);
    EXPECT_EQ(both.fastFields.fraction, both.walkFields.fraction);
    EXPECT_EQ(both.fastFields.offsetSeconds, both.walkFields.offsetSeconds);
}

// Runs tables of formats and texts through two routes of the same compiled format, run and walk,
// and demands the same stop and the same record from both. The first test also runs a FastPlan by
// itself, to pin down which shapes it answers without help. The second does the same comparison
// for fractions and offsets and adds fixed expected values, so that both routes being wrong in the
// same way would show. Each route gets its own text, record, extra fields and cache, so neither
// can feed the other.
struct Row {
    int line;
    const char* format;
    const char* text;
    bool planAnswers; // the plan itself proves the result; else the walk decides
    const char* why;
};

const Row rows[] = {
    // The usual shapes: the plan answers.
    {__LINE__, "%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09", true, "ISO, one block"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S", "2021-03-07T14:05:09.123+01:00", true, "text may follow"},
    {__LINE__, "%d/%b/%Y:%H:%M:%S", "07/Mar/2021:14:05:09", true, "a name between blocks"},
    {__LINE__, "%a, %d %b %Y %T", "Sun, 07 Mar 2021 14:05:09", true, "RFC 2822's stretch"},
    {__LINE__, "%b %e %H:%M:%S", "Mar  7 14:05:09", true, "syslog's padded day, step by step"},
    {__LINE__, "%m/%d/%Y %I:%M:%S %p", "03/07/2021 02:05:09 PM", true, "12-hour, PM ends it"},
    {__LINE__, "%Y%m%d%H%M%S", "20210307140509", true, "numbers split by their widths"},
    {__LINE__, "%A %B %d", "Sunday March 07", true, "full names"},
    {__LINE__, "%D %r", "03/07/21 12:05:09 AM", true, "composites, a two-digit year"},
    {__LINE__, "%C%y", "1907", true, "the century, then the year in it"},
    {__LINE__, "%y %C", "07 19", true, "the year, then its century"},
    {__LINE__, "%j %U %w", "066 10 0", true, "the day of the year; week numbers read and dropped"},
    // Near misses: the walk decides, and the answer is its own.
    {__LINE__, "%Y-%m-%d", "2021-3-07", true, "a short month: the number reader's rule"},
    {__LINE__, "%Y-%m-%d", "2021-13-07", false, "month 13"},
    {__LINE__, "%d", "45", true, "45 reads 4 and leaves 5"},
    {__LINE__, "%d-%m", "40-03", false, "40 reads 4, then '0' is no '-'"},
    {__LINE__, "%Y-%m-%d %H", "2021-03-07\t14", true, "a tab is white space too"},
    {__LINE__, "%Y-%m-%d %H", "2021-03-07   14", true, "a run of blanks"},
    {__LINE__, "%Y-%m-%d %H", "2021-03-0714", true, "no blank at all"},
    {__LINE__, "%Y-%m-%d %H",
     "2021-03-07 \xA0"
     "14",
     false, "a byte above 127"},
    {__LINE__, "%Y-%m-%d", "2021-03-0", false, "cut short"},
    {__LINE__, "%Y-%m-%d", "+2021-03-07", false, "a sign"},
    {__LINE__, "%Y", "20210", true, "a fifth digit is left"},
    {__LINE__, "%b %d", "mar 07", false, "names are case-sensitive"},
    {__LINE__, "%b %d", "March 07", true, "the full name wins"},
    {__LINE__, "%b %d", "Marc 07", false, "neither name: 'c' is no blank"},
    {__LINE__, "%a", "Tues", true, "the short name, 's' left"},
    {__LINE__, "%I:%M %p", "10:30 pm", false, "pm is no designator"},
    {__LINE__, "%I:%M %p", "10:30 PM ", false, "the designator must end the text"},
    {__LINE__, "%H %p", "13 PM", false, "a 24-hour hour over 11"},
    {__LINE__, "%p %H", "PM 10", false, "text after %p"},
    {__LINE__, "%S", "61", true, "second 61 is the library's"},
    {__LINE__, "%S", "62", false, "62 reads 6 and leaves 2"},
    {__LINE__, "%j", "0001", false, "three digits of 0"},
    {__LINE__, "%y%y", "1905", true, "a second %y keeps the first's century"},
    {__LINE__, "%C %y %C", "15 07 16", true, "a later century keeps the year"},
    {__LINE__, "%Oy%EY", "212021", true, "modifiers the library takes"},
    {__LINE__, "%Y %b %e", "2021 Mar  24", true,
     "a padded day ends the stretch: the walk reads two digits"},
    {__LINE__, "%Y %b %e0", "2021 Mar  10", false,
     "a padded day before a literal digit: the walk reads 10"},
};

// Carries the row's own source line, since a failure inside the loop would otherwise point at the
// shared assertion for every row.
std::string describe(const Row& row) {
    return std::string("line ") + std::to_string(row.line) + ": \"" + row.format + "\" on \"" +
           row.text + "\" (" + row.why + ")";
}

TEST(FastPlan, AnswersForUsualShapesAndAgreesWithTheWalk) {
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row));
        const std::string text = row.text;
        tm start;
        testing_support::fillWithMarkers(start);
        start.tm_hour = 0;
        tm planned = start;
        const ts::FastPlan plan = ts::FastPlan::compile(row.format, false);
        bool refused = false;
        const char* stop = plan.run(text.c_str(), text.c_str() + text.size(), planned, refused);
        EXPECT_EQ(stop != nullptr, row.planAnswers);

        const ts::ParsedFormat parsed = ts::parseFormat(row.format);
        ASSERT_EQ(parsed.problem.kind, ts::FormatProblem::Kind::none);
        for (const bool restAllowed : {false, true}) {
            const ts::CompiledFormat compiled(row.format, parsed.elements, parsed.elements.size(),
                                              restAllowed);
            const BothWays both = runBothWays(compiled, text, start);
            expectAlike(both);
            if ((stop != nullptr || refused) && !restAllowed) {
                // The plan alone gave what the walk gives, a failure too.
                EXPECT_EQ(stop != nullptr ? static_cast<long>(stop - text.c_str()) : -1L,
                          both.walkAt);
                EXPECT_TRUE(testing_support::sameBytes(planned, both.walked));
            }
        }
    }
}

// A stretch the plan does not read leaves it empty, and the walk decides.
TEST(FastPlan, StaysEmptyWhereItCannotProve) {
    // Whether the byte 0xA0 counts as white space depends on the locale, so a plan fixed at
    // compile time cannot settle how it matches.
    EXPECT_TRUE(ts::FastPlan::compile("%Y\xA0%m", false).empty()) << "white space by locale";
    EXPECT_TRUE(ts::FastPlan::compile("%p %H", false).empty()) << "%p before other steps";
    // The same format compiles to a usable plan when the second argument is false, so emptiness
    // here depends on the cut and not on the format alone.
    EXPECT_TRUE(ts::FastPlan::compile("P%I %p", true).empty()) << "a literal P before the cut";
    EXPECT_FALSE(ts::FastPlan::compile("P%I %p", false).empty()) << "uncut, the P is harmless";
    EXPECT_TRUE(ts::FastPlan::compile("%Ed", false).empty()) << "a modifier refused";
    EXPECT_TRUE(ts::FastPlan::compile("%q", false).empty()) << "no directive";
}

// The layer's fraction and offset after a stretch, read without the loop
// over pieces: what they read, and the walk's answer, on the edges of the
// eight-byte word the fraction is read from.
struct TailRow {
    // The fraction is the digits read as a plain integer, so it has a meaning only together with
    // their count: 5 with one digit is half a second, while 1 with seven digits is 100
    // nanoseconds.
    int line;
    const char* format;
    const char* text;
    int stop; // -1: no match
    int fractionDigits;
    unsigned fraction;
    int offsetSeconds;
    const char* why;
};

// The stops can be checked by hand: the date and time take 19 characters, ".123456" brings that to
// 26 and "+01:00" to 32. The offset -0530 is -(5 * 3600 + 30 * 60), or -19800. With ten digits,
// nine go to the fraction and the tenth stands where %z expects a sign or a Z, so nothing matches.
const TailRow tailRows[] = {
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123456+01:00", 32, 6, 123456, 3600,
     "the usual ISO 8601"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.5-0530", 26, 1, 5, -19800,
     "one digit"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.0000001Z", 28, 7, 1, 0,
     "seven digits, the most one word reads"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.12345678Z", 29, 8, 12345678, 0,
     "eight digits fill the word"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123456789+0100", 34, 9, 123456789,
     3600, "nine digits"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.1234567890Z", -1, 0, 0, 0,
     "a tenth digit is no offset"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.+01:00", -1, 0, 0, 0, "no digit"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f", "2021-03-07T14:05:09.12", 22, 2, 12, 0,
     "under eight bytes left"},
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f", "2021-03-07T14:05:09.12\xC3\xA9 and more", 22, 2, 12, 0,
     "a byte above 127 ends it"},
    {__LINE__, "%d/%b/%Y:%H:%M:%S %z", "07/Mar/2021:14:05:09 +0100", 26, 0, 0, 3600,
     "CLF: an offset alone"},
    {__LINE__, "%d/%b/%Y:%H:%M:%S %z", "07/Mar/2021:14:05:09 +01", 24, 0, 0, 3600, "hours only"},
    {__LINE__, "%d/%b/%Y:%H:%M:%S %z", "7/Mar/2021:14:05:09 +0100", 25, 0, 0, 3600,
     "a short day: the walk reads the stretch"},
};

TEST(FastPlan, ReadsTheLayersFractionAndOffsetAsTheWalkDoes) {
    for (const TailRow& row : tailRows) {
        SCOPED_TRACE(std::string("line ") + std::to_string(row.line) + ": " + row.why);
        const ts::ParsedFormat parsed = ts::parseFormat(row.format);
        ASSERT_EQ(parsed.problem.kind, ts::FormatProblem::Kind::none);
        const ts::CompiledFormat compiled(row.format, parsed.elements, parsed.elements.size(),
                                          true);
        const BothWays both = runBothWays(compiled, row.text, tm{});
        expectAlike(both);
        EXPECT_EQ(both.fastAt, row.stop);
        if (row.stop < 0) continue;
        EXPECT_EQ(both.fastFields.fractionDigits, row.fractionDigits);
        EXPECT_EQ(both.fastFields.fraction, row.fraction);
        EXPECT_EQ(both.fastFields.offsetSeconds, row.offsetSeconds);
    }
}

} // namespace

// ISO 8601's block reads its six numbers from three words and checks their
// ranges in them: every pair of bytes at every number's place (digits at
// and past each range's ends, a literal, a blank, a byte above 127), with
// and without a literal after the seconds, is read as the walk reads it,
// and answered by the block itself whenever it is a time in range.
TEST(FastPlan, IsoBlockAgreesWithTheWalkOnEveryPairAtEveryPlace) {
    const char bytes[] = "0123456789/: Za\x80";
    const std::size_t places[] = {0, 2, 5, 8, 11, 14, 17};
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%SZ"}) {
        const ts::ParsedFormat parsed = ts::parseFormat(format);
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), false);
        const ts::FastPlan plan = ts::FastPlan::compile(format, false);
        ASSERT_NE(plan.iso().width, 0) << format;
        const std::string base = format[8] == 'T' ? "2021-03-07T14:05:09Z" : "2021-03-07 14:05:09";
        for (const std::size_t place : places) {
            for (std::size_t a = 0; a + 1 < sizeof bytes; ++a) {
                for (std::size_t b = 0; b + 1 < sizeof bytes; ++b) {
                    std::string text = base;
                    text[place] = bytes[a];
                    text[place + 1] = bytes[b];
                    SCOPED_TRACE(std::string(format) + " on \"" + text + "\"");
                    const BothWays both = runBothWays(compiled, text, tm{});
                    expectAlike(both);
                    const tm& walked = both.walked;
                    const char* const end = text.c_str() + text.size();
                    tm block{};
                    const char* blockStop = plan.iso().read(text.c_str(), block);
                    tm portable{};
                    EXPECT_EQ(plan.iso().readPortable(text.c_str(), portable), blockStop);
                    EXPECT_TRUE(testing_support::sameBytes(portable, block));
#if KORVANE_TIMESTAMPS_SSE2
                    tm vector{};
                    EXPECT_EQ(plan.iso().readVector(text.c_str(), vector), blockStop);
                    EXPECT_TRUE(testing_support::sameBytes(vector, block));
#endif
                    if (blockStop != nullptr) {
                        EXPECT_EQ(blockStop, end);
                        EXPECT_TRUE(testing_support::sameBytes(block, walked));
                    }
                    // Two digits in range: the block itself answers.
                    const bool digits = a < 10 && b < 10;
                    if (digits && both.walkAt == static_cast<long>(text.size())) {
                        EXPECT_NE(blockStop, nullptr);
                    }
                }
            }
        }
    }
}

// The whole stretch of each usual shape, read with its offsets known: every
// byte of a text of it, replaced by each of a set of bytes (digits at and
// past the ranges' ends, separators, letters of names and designators, a
// blank, a byte above 127), is read as the walk reads it; and the text as
// written is answered by the whole stretch itself.
TEST(FastPlan, WholeShapesAgreeWithTheWalkOnEveryByteAtEveryPlace) {
    struct Shape {
        const char* format;
        const char* text;
    };
    const Shape shapes[] = {
        {"%d/%b/%Y:%H:%M:%S %z", "07/Mar/2021:14:05:09 +0100"},
        {"%a, %d %b %Y %H:%M:%S %z", "Sun, 07 Mar 2021 14:05:09 -0500"},
        {"%m/%d/%Y %I:%M:%S %p", "03/07/2021 02:05:09 PM"},
        {"%m/%d/%Y %H:%M:%S", "03/07/2021 14:05:09"},
        {"%d.%m.%Y %H:%M:%S", "07.03.2021 14:05:09"},
        {"%b %d %H:%M:%S", "Mar 07 14:05:09"},
        {"%b %e %H:%M:%S", "Mar  7 14:05:09"},
        {"%b %e %H:%M:%S", "Dec 31 23:59:59"},
        {"%a %b %d %H:%M:%S %Y", "Sun Mar 07 14:05:09 2021"},
        {"%d/%b/%Y:%H:%M:%S", "07/Mar/2021:14:05:09"},
    };
    const char bytes[] = "012345679 /:,.-+aAMPSbeJDcy\x80";
    for (const Shape& shape : shapes) {
        const ts::ParsedFormat parsed = ts::parseFormat(shape.format);
        ASSERT_EQ(parsed.problem.kind, ts::FormatProblem::Kind::none) << shape.format;
        const ts::CompiledFormat compiled(shape.format, parsed.elements, parsed.elements.size(),
                                          false);
        const std::string base = shape.text;
        for (std::size_t place = 0; place <= base.size(); ++place) {
            for (std::size_t b = 0; b + 1 < sizeof bytes; ++b) {
                std::string text = base;
                if (place < base.size()) {
                    text[place] = bytes[b];
                } else if (b > 0) {
                    continue; // the text as written, once
                }
                SCOPED_TRACE(std::string(shape.format) + " on \"" + text + "\"");
                expectAlike(runBothWays(compiled, text, tm{}));
            }
        }
        // The stretch before any offset, as written, is the whole stretch's.
        const std::string stretch = base.substr(0, base.find(" +") != std::string::npos
                                                       ? base.find(" +") + 1
                                                       : base.find(" -") != std::string::npos
                                                             ? base.find(" -") + 1
                                                             : base.size());
        const std::string stretchFormat = std::string(shape.format).substr(
            0, std::string(shape.format).find("%z") == std::string::npos
                   ? std::string::npos
                   : std::string(shape.format).find("%z"));
        const ts::FastPlan plan = ts::FastPlan::compile(stretchFormat, false);
        ASSERT_TRUE(plan.hasWhole()) << stretchFormat;
        tm whole{};
        EXPECT_EQ(plan.readWhole(stretch.c_str(), stretch.c_str() + stretch.size(), whole),
                  stretch.c_str() + stretch.size())
            << stretchFormat << " on \"" << stretch << "\"";
    }
}
