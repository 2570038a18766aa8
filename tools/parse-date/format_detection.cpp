#include "format_detection.h"

#include <cstdint>
#include <memory>

#include "match_finder.h"
#include "timestamp_layer.h"

namespace parse_date {
namespace {

// Rows of the table as a mask.
using ShapeSet = std::uint64_t;
static_assert(logShapeCount <= sizeof(ShapeSet) * 8, "a bit a row");

std::size_t count(const std::vector<ShapeSet>& lines, std::size_t shape,
                  const std::vector<bool>& covered) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!covered[i] && (lines[i] >> shape & 1U) != 0) ++n;
    }
    return n;
}

// The table's FORMATs as a search reads them: anywhere in a line, with
// anything after them.
struct ShapeFinder {
    explicit ShapeFinder(const Options& base) : options(base) {
        options.formats.clear();
        for (std::size_t i = 0; i < logShapeCount; ++i)
            options.formats.emplace_back(logShapes[i].format);
        options.search = true;
        options.leftoverIsError = false;
        options.rewrite = false;
        std::string error;
        plans = planFormats(options, error);
        for (std::size_t i = 0; i < logShapeCount; ++i) {
            single.emplace_back(1, plans[i]);
        }
        for (std::size_t i = 0; i < logShapeCount; ++i) {
            anchored.emplace_back(single[i], false, false);
        }
    }

    Options options;
    std::vector<FormatPlan> plans;
    std::vector<std::vector<FormatPlan>> single; // a row alone
    std::vector<MatchFinder> anchored;           // a row alone, at a given start
};

// The table planned once a run: every input of it is looked at with the
// same options, and planning the table costs as much as looking at a few
// hundred lines. Planned again for options that plan otherwise.
ShapeFinder& shapeFinderFor(const Options& options) {
    static std::unique_ptr<ShapeFinder> planned;
    if (!planned || planned->options.window() != options.window() ||
        planned->options.hasYear != options.hasYear || planned->options.year != options.year) {
        planned.reset(new ShapeFinder(options));
    }
    return *planned;
}

} // namespace

Detection detectFormats(const std::string& text, const Options& options) {
    ShapeFinder& shapes = shapeFinderFor(options);
    MatchFinder finder(shapes.plans, true, false);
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
                shapes.anchored[static_cast<std::size_t>(swapped)].find(
                    &line[offset], line.size() - offset, other) &&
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
    for (;;) {
        std::size_t best = 0;
        std::size_t bestLines = 0;
        for (std::size_t shape = 0; shape < logShapeCount; ++shape) {
            const std::size_t n = count(found, shape, covered);
            if (n > bestLines) {
                best = shape;
                bestLines = n;
            }
        }
        if (bestLines == 0) break;
        const int swapped = logShapes[best].dayMonthSwapped;
        if (swapped >= 0 && count(found, static_cast<std::size_t>(swapped), covered) == bestLines) {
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

namespace {

std::string undecided(const Detection& detection, const std::string& name) {
    return name + ": " + std::to_string(detection.undecidedLines) + " of " +
           std::to_string(detection.linesRead) +
           " lines could be day-first or month-first: " + logShapes[detection.either[0]].format +
           " or " + logShapes[detection.either[1]].format;
}

} // namespace

bool describeDetection(const Detection& detection, const std::string& name, std::string& out) {
    if (detection.undecided) {
        out += undecided(detection, name) + "\n";
        return false;
    }
    const std::string of = " of " + std::to_string(detection.linesRead) + " lines ";
    for (const DetectedFormat& format : detection.formats) {
        out += name;
        out += ": ";
        out += std::to_string(format.lines);
        out += of;
        out += format.atStart ? "start with " : "hold ";
        out += logShapes[format.shape].format;
        out += '\n';
    }
    return !detection.formats.empty();
}

std::string whyNone(const Detection& detection, const std::string& name) {
    if (detection.linesRead == 0) return name + ": no lines to detect a FORMAT in";
    return name + ": no timestamp of a shape --detect knows in its first " +
           std::to_string(detection.linesRead) + (detection.linesRead == 1 ? " line" : " lines");
}

std::string detectionText(InputStream& input) {
    constexpr std::size_t headLines = detectionLines - 2 * laterLines;
    std::string text = input.head(headLines, detectionBytes);
    std::string later;
    input.sampleLater(laterLines, laterBytes, later);
    if (later.empty()) return input.head(detectionLines, detectionBytes);
    // The head may hold a few lines more than asked; they would push the
    // later ones past what detection reads.
    std::size_t end = 0;
    for (std::size_t line = 0; line < headLines && end != std::string::npos; ++line) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    // Fewer whole lines than that: the last one is cut where the head ends.
    if (end == std::string::npos) end = text.rfind('\n') + 1;
    text.resize(end);
    return text + later;
}

bool detectInputFormats(const Options& options, InputStream& input, const std::string& name,
                        std::unique_ptr<InputFormats>& formats, std::string& error) {
    return detectInputFormats(options, detectionText(input), name, formats, error);
}

bool detectInputFormats(const Options& options, const std::string& head, const std::string& name,
                        std::unique_ptr<InputFormats>& formats, std::string& error) {
    const Detection detection = detectFormats(head, options);
    if (detection.undecided) {
        error = undecided(detection, name) + "; give -F";
        return false;
    }
    if (detection.formats.empty()) {
        error = whyNone(detection, name);
        return false;
    }
    formats.reset(new InputFormats{options, {}});
    Options& own = formats->options;
    own.formats.clear();
    for (const DetectedFormat& format : detection.formats) {
        own.formats.emplace_back(logShapes[format.shape].format);
        // Timestamps inside lines are searched for, as they were found.
        own.search = own.search || !format.atStart;
    }
    // A log's lines go on after their timestamp: -F auto lets the rest be,
    // unless --rest=error asks otherwise.
    if (!own.restGiven) own.leftoverIsError = false;
    std::string planError;
    formats->plans = planFormats(own, planError);
    return true;
}

} // namespace parse_date
