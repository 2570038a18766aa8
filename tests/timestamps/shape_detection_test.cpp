// The line detector over the table of log shapes: which rows win, on how
// many lines, and when the lines cannot decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_shapes.h"
#include "shape_detection.h"

namespace ts = korvane::timestamps;

namespace {

struct Found {
    std::string format;
    std::size_t lines;
    bool atStart;
    bool operator==(const Found& other) const {
        return format == other.format && lines == other.lines && atStart == other.atStart;
    }
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << found.format << " on " << found.lines << (found.atStart ? " at the start" : " inside");
}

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
    std::size_t linesRead;
    std::vector<Found> formats;
};

// Built at the test's run: strings of static storage could throw before main.
std::vector<DetectionRow> detectionRows() {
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

TEST(ShapeDetection, TheRowThatReadsMostOfTheMostLinesWins) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    for (const DetectionRow& row : detectionRows()) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
        const ts::Detection detection = detector.detect(row.text);
        EXPECT_FALSE(detection.undecided);
        EXPECT_EQ(detection.linesRead, row.linesRead);
        EXPECT_EQ(foundIn(detection), row.formats);
    }
}

TEST(ShapeDetection, DayAndMonthBothUpTo12AreUndecided) {
    ts::ShapeDetector detector{ts::PlanSettings{}};
    const ts::Detection detection = detector.detect("03/04/2021 10:00:00\n05/06/2021 10:00:00\n");
    ASSERT_TRUE(detection.undecided);
    EXPECT_EQ(detection.undecidedLines, 2U);
    EXPECT_STREQ(ts::logShapes[detection.either[0]].format, "%m/%d/%Y %H:%M:%S");
    EXPECT_STREQ(ts::logShapes[detection.either[1]].format, "%d/%m/%Y %H:%M:%S");
    EXPECT_TRUE(detection.formats.empty());
}

TEST(ShapeDetection, LooksAtTheFirstLinesAlone) {
    const std::string logLine = "2021-03-07 14:05:09,123 INFO started\n";
    std::string text;
    for (std::size_t i = 0; i < ts::detectionLines; ++i) {
        text += logLine;
    }
    text += "Mar  7 14:05:09 late\n";
    ts::ShapeDetector detector{ts::PlanSettings{}};
    const ts::Detection detection = detector.detect(text);
    EXPECT_EQ(detection.linesRead, ts::detectionLines);
    EXPECT_EQ(foundIn(detection),
              (std::vector<Found>{{"%Y-%m-%d %H:%M:%S,%f", ts::detectionLines, true}}));
}

} // namespace
