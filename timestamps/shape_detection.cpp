#include "shape_detection.h"

#include <cstdint>

#include "format_check.h"
#include "log_shapes.h"

namespace korvane::timestamps {
namespace {

// Rows of the table as a mask.
using ShapeSet = std::uint64_t;
static_assert(logShapeCount <= sizeof(ShapeSet) * 8, "a bit a row");

// Per row, the lines not yet covered it reads.
void tally(const std::vector<ShapeSet>& lines, const std::vector<bool>& covered,
           std::size_t (&counts)[logShapeCount]) {
    for (std::size_t& n : counts) {
        n = 0;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (covered[i]) continue;
        for (ShapeSet rows = lines[i]; rows != 0; rows &= rows - 1) {
            std::size_t shape = 0;
            while ((rows >> shape & 1U) == 0) {
                ++shape;
            }
            ++counts[shape];
        }
    }
}

PlanSettings searchedFor(const PlanSettings& given) {
    PlanSettings settings;
    settings.restAllowed = true;
    settings.search = true;
    settings.hasYear = given.hasYear;
    settings.year = given.year;
    return settings;
}

} // namespace

ShapeDetector::ShapeDetector(const PlanSettings& settings) : settings_(searchedFor(settings)) {
    formats_.reserve(logShapeCount);
    plans_.reserve(logShapeCount);
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        formats_.emplace_back(logShapes[i].format);
    }
    // The table's FORMATs are checked by its own tests.
    for (const std::string& format : formats_) {
        plans_.emplace_back(format, parseFormat(format), settings_);
    }
    single_.reserve(logShapeCount);
    for (const FormatPlan& plan : plans_) {
        single_.emplace_back(1, plan);
    }
    anchored_.reserve(logShapeCount);
    for (const std::vector<FormatPlan>& alone : single_) {
        anchored_.emplace_back(alone, false, false);
    }
    finder_.reset(new MatchFinder(plans_, true, false));
}

Detection ShapeDetector::detect(const std::string& text) {
    MatchFinder& finder = *finder_;
    Detection detection;
    std::vector<ShapeSet> found; // per line, the rows that read its timestamp
    std::vector<bool> atStart;   // per line, whether that timestamp begins it
    std::string line;
    std::size_t begin = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (begin < text.size() && detection.linesRead < detectionLines) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        line.assign(text, begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++detection.linesRead;
        Match match;
        ShapeSet rows = 0;
        if (finder.find(&line[0], line.size(), match)) {
            rows = ShapeSet{1} << match.format;
            const int swapped = logShapes[match.format].dayMonthSwapped;
            const auto offset = static_cast<std::size_t>(match.begin - line.data());
            Match other;
            if (swapped >= 0 &&
                anchored_[static_cast<std::size_t>(swapped)].find(&line[offset],
                                                                  line.size() - offset, other) &&
                other.end - &line[offset] == match.end - match.begin) {
                rows |= ShapeSet{1} << swapped;
            }
            atStart.push_back(offset == 0);
        } else {
            atStart.push_back(false);
        }
        found.push_back(rows);
    }
    // Most lines first; then each next row for the lines none before it
    // reads.
    std::vector<bool> covered(found.size(), false);
    std::size_t counts[logShapeCount];
    for (;;) {
        tally(found, covered, counts);
        std::size_t best = 0;
        std::size_t bestLines = 0;
        for (std::size_t shape = 0; shape < logShapeCount; ++shape) {
            if (counts[shape] > bestLines) {
                best = shape;
                bestLines = counts[shape];
            }
        }
        if (bestLines == 0) break;
        const int swapped = logShapes[best].dayMonthSwapped;
        if (swapped >= 0 && counts[static_cast<std::size_t>(swapped)] == bestLines) {
            detection.undecided = true;
            detection.either[0] = best;
            detection.either[1] = static_cast<std::size_t>(swapped);
            detection.undecidedLines = bestLines;
            detection.formats.clear();
            return detection;
        }
        DetectedFormat format{best, bestLines, true};
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (covered[i] || (found[i] >> best & 1U) == 0) continue;
            covered[i] = true;
            format.atStart = format.atStart && atStart[i];
        }
        detection.formats.push_back(format);
    }
    return detection;
}

} // namespace korvane::timestamps
