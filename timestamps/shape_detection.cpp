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
void tally(const std::vector<ShapeSet>& lines, const std::vector<unsigned char>& covered,
           std::size_t (&counts)[logShapeCount]) {
    for (std::size_t& n : counts) {
        n = 0;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (covered[i] != 0) continue;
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
    settings.foldsCase = false;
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
    // Only a row some other row swaps day and month with is read alone.
    single_.reserve(logShapeCount);
    anchored_.reserve(logShapeCount);
    swapped_.assign(logShapeCount, nullptr);
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        if (logShapes[i].dayMonthSwapped < 0) continue;
        const auto other = static_cast<std::size_t>(logShapes[i].dayMonthSwapped);
        single_.emplace_back(1, plans_[other]);
        anchored_.emplace_back(single_.back(), false, false);
        swapped_[i] = &anchored_.back();
    }
    finder_.reset(new MatchFinder(plans_, true, false));
}

Detection ShapeDetector::detect(const std::string& text) {
    MatchFinder& finder = *finder_;
    Detection detection;
    std::vector<ShapeSet> found;        // per line, the rows that read its timestamp
    std::vector<unsigned char> atStart; // per line, whether that timestamp begins it
    found.reserve(detectionLines);
    atStart.reserve(detectionLines);
    Match match; // what find() leaves is kept from line to line, unread
    Match other;
    // The lines are read where they lie in one copy of the text, each ended
    // by a terminator put in its newline's place for the time of its read.
    std::string lines = text;
    std::size_t begin = lines.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (begin < lines.size() && detection.linesRead < detectionLines) {
        std::size_t end = lines.find('\n', begin);
        if (end == std::string::npos) end = lines.size();
        char* const line = &lines[begin];
        std::size_t length = end - begin;
        if (length != 0 && line[length - 1] == '\r') --length;
        begin = end + 1;
        const char kept = line[length];
        line[length] = '\0';
        ++detection.linesRead;
        ShapeSet rows = 0;
        if (finder.find(line, length, match)) {
            rows = ShapeSet{1} << match.format;
            const int swapped = logShapes[match.format].dayMonthSwapped;
            const auto offset = static_cast<std::size_t>(match.begin - line);
            if (swapped >= 0 &&
                swapped_[match.format]->find(line + offset, length - offset, other) &&
                other.end - (line + offset) == match.end - match.begin) {
                rows |= ShapeSet{1} << swapped;
            }
            atStart.push_back(offset == 0 ? 1 : 0);
        } else {
            atStart.push_back(0);
        }
        line[length] = kept;
        found.push_back(rows);
    }
    // Most lines first; then each next row for the lines none before it
    // reads.
    std::vector<unsigned char> covered(found.size(), 0);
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
            if (covered[i] != 0 || (found[i] >> best & 1U) == 0) continue;
            covered[i] = 1;
            format.atStart = format.atStart && atStart[i] != 0;
        }
        detection.formats.push_back(format);
    }
    return detection;
}

} // namespace korvane::timestamps
