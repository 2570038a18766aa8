// Which rows of the table of log shapes find the timestamps in a sample of
// an input's lines, by the rule the table's header gives: a row that most
// of the lines it reads hold at one place (the same byte from the start,
// or the same blank-separated field); a first row that does not is
// refused, a later one dropped, its lines left to no row.
#ifndef KORVANE_TIMESTAMPS_SHAPE_DETECTION_H
#define KORVANE_TIMESTAMPS_SHAPE_DETECTION_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "format_plan.h"
#include "log_shapes.h"
#include "match_finder.h"

namespace korvane::timestamps {

// The most lines of a sample detection looks at.
constexpr std::size_t detectionLines = 1000;

struct DetectedFormat {
    std::size_t shape; // the row of logShapes
    std::size_t lines; // the lines it finds a timestamp on, not found by one before it
    bool atStart;      // on every one of them at the start of the line
};

struct Detection {
    std::size_t linesRead = 0;
    // The FORMATs that find a timestamp on the most lines, most first,
    // each finding some no other before it finds.
    std::vector<DetectedFormat> formats;
    // When the lines cannot tell day-first from month-first: the two rows.
    bool undecided = false;
    std::size_t either[2] = {0, 0};
    std::size_t undecidedLines = 0;
    // When the lines found timestamps but no FORMAT may be taken (too few
    // of its lines agree on a place, or a zone's word follows the time that
    // no row reads): why, naming the FORMATs, without the input's name.
    // `formats` is then empty.
    std::string refused;
};

class ShapeDetector {
  public:
    // The table planned once, for many samples: planning it costs as much
    // as looking at a few hundred lines. Only `hasYear` and `year` of
    // `settings` count: the rows are searched for, with text after them.
    explicit ShapeDetector(const PlanSettings& settings);
    // Its finders point into it.
    ShapeDetector(const ShapeDetector&) = delete;
    ShapeDetector& operator=(const ShapeDetector&) = delete;

    const PlanSettings& settings() const { return settings_; }

    // Looks at the lines of `text` (LF or CRLF, a UTF-8 byte order mark
    // skipped), up to detectionLines.
    Detection detect(const std::string& text);

  private:
    PlanSettings settings_;
    std::vector<std::string> formats_;
    std::vector<FormatPlan> plans_;
    std::vector<std::vector<FormatPlan>> single_; // a row alone
    std::vector<MatchFinder> anchored_;           // a row alone, at a given start
    std::vector<MatchFinder*>
        swapped_; // per row, the finder of the row that swaps its day and month
    std::unique_ptr<MatchFinder> finder_; // every row, searched for
    unsigned char readsZone_[logShapeCount] = {}; // per row, whether it reads an offset or a zone
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_SHAPE_DETECTION_H
