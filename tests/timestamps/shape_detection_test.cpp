// The line detector over the table of log shapes: which rows win, on how
// many lines, and when the lines cannot decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_shapes.h"
#include "shape_detection.h"
#include "value_detection.h"

namespace ts = korvane::timestamps;

namespace {

// One detected row in a form a test can write out: the FORMAT's text stands in for the index into
// logShapes, so the expected values hold when rows of that table move.
struct Found {
    std::string format;
    // Lines counted for this row alone. In a text of two shapes each row has its own count, as 3
    // and 2 of five lines.
    std::size_t lines;
    // True where the timestamp opens its lines, false where text such as "host: " comes before it.
    bool atStart;
    // EXPECT_EQ on two vectors of Found compares their elements with this, so a field added to the
    // struct is checked only once it is added here too.
    bool operator==(const Found& other) const {
        return format == other.format && lines == other.lines && atStart == other.atStart;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to keep this name and stay in the
// namespace of Found. Without it a failed comparison would print the struct's bytes.
void PrintTo(const Found& found, std::ostream* out) {
    *out << found.format << " on " << found.lines << (found.atStart ? " at the start" : " inside");
}

// Keeps the order of detection.formats. The comparisons therefore check the ranking as well as the
// contents: a row with 3 lines has to come before one with 2.
std::vector<Found> foundIn(const ts::Detection& detection) {
    std::vector<Found> found;
    for (const ts::DetectedFormat& format : detection.formats) {
        found.push_back({ts::logShapes[format.shape].format, format.lines, format.atStart});
    }
    return found;
}

struct DetectionRow {
    int line;
    const char* what;
    std::string text;
    // Counts every line looked at, with a timestamp or without: the row with "at frame 1" reads 3
    // lines though its FORMAT has 2. An empty text has 0.
    std::size_t linesRead;
    // In the order detection ranks them; empty where no row is found.
    std::vector<Found> formats;
};

// Built at the test's run: strings of static storage could throw before main.
std::vector<DetectionRow> detectionRows() {
    // Ends in a newline, so that joining copies of it gives whole lines.
    const std::string logLine = "2021-03-07 14:05:09,123 INFO started\n";
    return {
        {__LINE__,
         "a log's lines, one without a timestamp",
         logLine + logLine + "  at frame 1\n",
         3,
         {{"%Y-%m-%d %H:%M:%S,%f", 2, true}}},
        {__LINE__,
         "an offset after a space belongs to the timestamp",
         "2021-03-17 14:05:09 +0100 commit\n",
         1,
         {{"%Y-%m-%d %H:%M:%S %z", 1, true}}},
        {__LINE__,
         "a second shape, inside its lines, after the most lines' one",
         logLine + "host: Mar  7 14:05:09 up\n" + logLine + logLine + "host: Mar 17 14:05:09 up\n",
         5,
         {{"%Y-%m-%d %H:%M:%S,%f", 3, true}, {"%b %e %H:%M:%S", 2, false}}},
        {__LINE__,
         "a day over 12 decides for day-first",
         "03/04/2021 10:00:00 a\n13/04/2021 10:00:00 b\n",
         2,
         {{"%d/%m/%Y %H:%M:%S", 2, true}}},
        {__LINE__,
         "a byte order mark and CRLF are not the line's",
         "\xEF\xBB\xBF"
         "2021-03-07T14:05:09Z\r\n20210307T140509Z\r\n",
         2,
         {{"%Y-%m-%dT%H:%M:%S%z", 1, true}, {"%Y%m%dT%H%M%S%z", 1, true}}},
        {__LINE__, "no lines", "", 0, {}},
        {__LINE__, "no timestamp", "hello\nworld\n", 2, {}},
    };
}

// One detector takes all the texts in turn, so anything it carried over from one text to the next
// would show in a later row. The checks are EXPECTs, so a failed row does not hide those after it.
TEST(ShapeDetection, TheRowThatReadsMostOfTheMostLinesWins) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    for (const DetectionRow& row : detectionRows()) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
        const ts::Detection detection = detector.detect(row.text);
        // Holds for the empty text and the one without a timestamp too: finding nothing is a
        // different result from being undecided between two rows. In the day-first text 03/04 fits
        // both orders and 13/04 only one, which settles both lines.
        EXPECT_FALSE(detection.undecided);
        EXPECT_EQ(detection.linesRead, row.linesRead);
        EXPECT_EQ(foundIn(detection), row.formats);
    }
}

// Lines each once read with exit status 0 at a wrong instant: what the rule
// finds in them now, or that it refuses (no FORMAT, `refused` set).
struct WrongInstantRow {
    int line;
    const char* what;
    std::string text;
    const char* format; // null: refused
};

std::vector<WrongInstantRow> wrongInstantRows() {
    // Put before and after the line with the number, so the expected FORMAT wins on these two
    // lines and the number must add no second row.
    const std::string java = "2021-03-07 14:05:09,123 ERROR worker failed\n";
    return {
        {__LINE__, "a two-digit year is no %Y (Spark's yy/MM/dd)",
         "17/06/09 20:10:40 INFO SparkContext: Running\n", "%y/%m/%d %H:%M:%S"},
        {__LINE__, "nor a US date's (the Windows DHCP server log)",
         "10,03/25/21,09:38:19,Assign,10.0.0.5,host.example.com\n", "%m/%d/%y,%H:%M:%S"},
        {__LINE__, "a year-less shape is not read inside other digits (logcat)",
         "03-23 09:16:57.174  1234  5678 I ActivityManager: x\n", "%m-%d %H:%M:%S.%f"},
        {__LINE__, "klog after its level letter",
         "I0322 22:25:22.532123    7 main.go:12] started\n", "%m%d %H:%M:%S.%f"},
        {__LINE__, "a number in a message is no epoch",
         java + "com.example.E: order 4000000000 declined\n" + java, "%Y-%m-%d %H:%M:%S,%f"},
        {__LINE__, "nor a number inside a version", "ii  tzdata  10.2019031300  all\n", nullptr},
        {__LINE__, "nor one inside an identifier", "x {\"ID\":\"P2.1623333904\"}\n", nullptr},
        {__LINE__, "Zeek's header is a whole stamp, not a date at midnight",
         "#open\t2017-04-16-21-36-10\n", "%Y-%m-%d-%H-%M-%S"},
        {__LINE__, "a date column and a time column are one stamp",
         "1,2021-03-07,14:05:09,widget\n", "%Y-%m-%d,%H:%M:%S"},
        {__LINE__, "timer fields are no date", "10.0.0.1 [x] be/srv 0/0/1/25/3 200 512\n",
         nullptr},
        {__LINE__, "a date a message quotes is not the line's stamp (a TAI64N label)",
         "@4000000060448f5b1d3a5c2c run: job 2021-03-07 14:05:09 done\n"
         "@4000000060448f5c1d3a5c2c run: the job of 2021-03-07 14:05:10 done\n",
         "%@"},
        {__LINE__, "a zone's abbreviation no row reads (PostgreSQL's prefix)",
         "2021-03-07 14:05:09.123 CET [1] LOG: x\n", nullptr},
        {__LINE__, "journalctl's short-full with a zone no row reads",
         "Sun 2021-03-07 14:05:09 CET host sshd[42]: x\n", nullptr},
        {__LINE__, "an ordinal date", "2012-025T10:22:40,672:DEBUG:foo\n", "%Y-%jT%H:%M:%S,%f"},
    };
}

// A row with a FORMAT must give exactly that one and no refusal; a row without one must give no
// FORMAT at all.
TEST(ShapeDetection, NoLineOnceReadAtAWrongInstantIsSo) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    for (const WrongInstantRow& row : wrongInstantRows()) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
        const ts::Detection detection = detector.detect(row.text);
        // Only the missing FORMAT is checked here, not the refusal's wording, which the next test
        // compares for two cases.
        if (row.format == nullptr) {
            EXPECT_TRUE(detection.formats.empty());
            continue;
        }
        EXPECT_TRUE(detection.refused.empty()) << detection.refused;
        // An ASSERT, since the next line reads formats[0]. It leaves the whole test, so the rows
        // after a failed one do not run.
        ASSERT_EQ(detection.formats.size(), 1U);
        // Both sides are C strings: EXPECT_EQ would compare their addresses, not their characters.
        EXPECT_STREQ(ts::logShapes[detection.formats[0].shape].format, row.format);
    }
}

// Whole messages are compared, so a change to their wording or to the counts in them has to be
// made here as well.
TEST(ShapeDetection, RefusesNamingTheRowAndWhy) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    ts::Detection detection = detector.detect("2021-03-07 14:05:09.123 CET [1] LOG: x\n");
    EXPECT_EQ(detection.refused,
              "1 of 1 lines hold %Y-%m-%d %H:%M:%S.%f followed by the zone's abbreviation CET, "
              "which no row reads without a zone: give the zone it names with --zone");
    // Given a zone, the row with %Z reads it, for the zone to check.
    ts::PlanSettings zoned;
    // Set before the detector below is built from these settings. The first detector keeps the
    // defaults and goes on serving the cases after this one.
    zoned.readsAbbreviations = true;
    ts::ShapeDetector withZone{zoned};
    detection = withZone.detect("2021-03-07 14:05:09.123 CET [1] LOG: x\n");
    EXPECT_EQ(foundIn(detection), (std::vector<Found>{{"%Y-%m-%d %H:%M:%S.%f %Z", 1, true}}));
    // The same shape after one, two and three words, at offsets 2, 4 and 6: no two lines agree on
    // a place, hence "only 1 of them".
    detection = detector.detect("a 2021-03-07 14:05:09 x\nb c 2021-03-07 14:05:09 x\n"
                                "d e f 2021-03-07 14:05:09 x\n");
    EXPECT_EQ(detection.refused,
              "3 of 3 lines hold %Y-%m-%d %H:%M:%S, but only 1 of them at one place: give -F");
    // A later row at no one place is left out, its lines to none.
    detection = detector.detect("2021-03-07 14:05:09 a\n2021-03-07 14:05:10 b\n"
                                "2021-03-07 14:05:11 c\n2021-03-07 14:05:12 d\n"
                                "x Mar  7 14:05:09 y\nx y Mar  7 14:05:09\nx y z Mar  7 14:05:09\n");
    // Four of the seven lines open with the first shape. The other three hold theirs at offsets 2,
    // 4 and 6, and neither add a row nor raise the count of 4.
    EXPECT_EQ(foundIn(detection), (std::vector<Found>{{"%Y-%m-%d %H:%M:%S", 4, true}}));
    // RFC 2822's names are read.
    detection = detector.detect("2021-03-07 14:05:09.123 PDT [1] LOG: x\n");
    // Read by the detector that was given no zone and refused CET above: PDT stands for one
    // offset, seven hours west, by itself.
    EXPECT_EQ(foundIn(detection), (std::vector<Found>{{"%Y-%m-%d %H:%M:%S.%f %Z", 1, true}}));
}

// No number in either date passes 12, so both orders read both lines and nothing favours one. A
// single 13 would decide, as in the table above.
TEST(ShapeDetection, DayAndMonthBothUpTo12AreUndecided) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    const ts::Detection detection = detector.detect("03/04/2021 10:00:00\n05/06/2021 10:00:00\n");
    // An ASSERT, because the two entries of `either` are looked up in logShapes below and are
    // expected to be set only in this case.
    ASSERT_TRUE(detection.undecided);
    EXPECT_EQ(detection.undecidedLines, 2U);
    EXPECT_STREQ(ts::logShapes[detection.either[0]].format, "%m/%d/%Y %H:%M:%S");
    EXPECT_STREQ(ts::logShapes[detection.either[1]].format, "%d/%m/%Y %H:%M:%S");
    // Neither candidate is put among the formats, so a caller has to look at `undecided` to tell
    // this from a text without timestamps.
    EXPECT_TRUE(detection.formats.empty());
}

TEST(ShapeDetection, LooksAtTheFirstLinesAlone) {
    const std::string logLine = "2021-03-07 14:05:09,123 INFO started\n";
    std::string text;
    // Fills the limit exactly, which makes the line added after the loop the first one past it.
    for (std::size_t i = 0; i < ts::detectionLines; ++i) {
        text += logLine;
    }
    // Of another shape than the rest, so that reading it could show as a second row and not only
    // in the count of lines.
    text += "Mar  7 14:05:09 late\n";
    ts::ShapeDetector detector{ts::PlanSettings{}};
    const ts::Detection detection = detector.detect(text);
    EXPECT_EQ(detection.linesRead, ts::detectionLines);
    EXPECT_EQ(foundIn(detection),
              (std::vector<Found>{{"%Y-%m-%d %H:%M:%S,%f", ts::detectionLines, true}}));
}

TEST(ValueDetection, FieldsAsWideAsTheRowWritesThem) {
    // (value, the FORMAT found, or null where detection refuses)
    const std::vector<std::pair<std::string, const char*>> rows = {
        {"17/06/09 20:10:40", "%y/%m/%d %H:%M:%S"}, // not %Y/%m/%d's year 17
        {"03/25/21,09:38:19", "%m/%d/%y,%H:%M:%S"},
        {"22 22:25:22.532", nullptr}, // not klog's 2 February
        {"2021-066", "%Y-%j"},
        {"@4000000060448f5b1d3a5c2c", "%@"},
    };
    for (const auto& [value, format] : rows) {
        SCOPED_TRACE(value);
        // Each value is detected alone, with the order of day and month left open: in 03/25/21 the
        // 25 can be no month, which leaves month-first.
        const ts::ValueDetection found = ts::detectValues({value}, ts::DayOrder::either);
        if (format == nullptr) {
            EXPECT_TRUE(found.rows.empty());
            // A refusal has to come with its reason, not just with an empty list.
            EXPECT_FALSE(found.problem.empty());
        } else {
            // Guards rows[0] below, and prints the reason detection gave if it refused instead.
            ASSERT_EQ(found.rows.size(), 1U) << found.problem;
            EXPECT_STREQ(ts::logShapes[found.rows[0].shape].format, format);
        }
    }
}

} // namespace
