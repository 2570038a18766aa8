/*
 * Finds out which timestamp formats an input uses from a sample of its text, and turns them into
 * options and plans ready for parsing. The sample is either taken from an InputStream, its head
 * plus some later lines, or handed over by the caller as a string. Detection on it ends as
 * refused, undecided, empty or a list of shapes; describeDetection words that for people, while
 * detectInputFormats makes an InputFormats of it or an error. Inputs with the same result share
 * one InputFormats, passed from call to call through `formats`.
 */
#include "format_detection.h"

#include <memory>
#include <utility>
#include <vector>

#include "timestamp_layer.h"

namespace parse_date {
namespace {

// The table planned once a run: every input of it is looked at with the
// same options. Planned again for options that plan otherwise.
ShapeDetector& detectorFor(const Options& options) {
    // The detector outlives the call, but the reference returned holds only until a call with
    // other settings replaces it.
    static std::unique_ptr<ShapeDetector> planned;
    const PlanSettings settings = planSettingsOf(options);
    if (!planned || planned->settings().hasYear != settings.hasYear ||
        planned->settings().year != settings.year ||
        planned->settings().readsAbbreviations != settings.readsAbbreviations) {
        planned.reset(new ShapeDetector(settings));
    }
    return *planned;
}

} // namespace

Detection detectFormats(const std::string& text, const Options& options) {
    return detectorFor(options).detect(text);
}

namespace {

std::string undecided(const Detection& detection, const std::string& name) {
    return name + ": " + std::to_string(detection.undecidedLines) + " of " +
           std::to_string(detection.linesRead) +
           " lines could be day-first or month-first: " + logShapes[detection.either[0]].format +
           " or " + logShapes[detection.either[1]].format;
}

} // namespace

// Appends one line per format, such as "app.log: 90 of 100 lines start with " and the format. With
// no format found it returns false and leaves `out` alone; whyNone has the words for that case.
bool describeDetection(const Detection& detection, const std::string& name, std::string& out) {
    if (!detection.refused.empty()) {
        out += name + ": " + detection.refused + "\n";
        return false;
    }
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
    // The head gives up some of its lines to make room for the later ones; when there are none, it
    // is asked for again at full length.
    constexpr std::size_t headLines = detectionLines - 2 * laterLines;
    std::string text = input.head(headLines, detectionBytes);
    std::string later;
    input.sampleLater(laterLines, laterBytes, later);
    if (later.empty()) return input.head(detectionLines, detectionBytes);
    // The head may hold a few lines more than asked; they would push the
    // later ones past what detection reads.
    std::size_t end = 0;
    // Leaves `end` just after the last line wanted: with 3 lines wanted, "a\nb\nc\nd\n" gives 2,
    // 4, 6 and loses "d".
    for (std::size_t line = 0; line < headLines && end != std::string::npos; ++line) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    // Fewer whole lines than that: the last one is cut where the head ends.
    if (end == std::string::npos) end = text.rfind('\n') + 1;
    text.resize(end);
    text += later;
    return text;
}

bool detectInputFormats(const Options& options, InputStream& input, const std::string& name,
                        std::shared_ptr<const InputFormats>& formats, std::string& error) {
    return detectInputFormats(options, detectionText(input), name, formats, error);
}

// `formats` comes in with an earlier input's result, or null, and goes out with this input's;
// after a failure it is null and `error` says why. The earlier one must stem from the same
// options, as only shapes and search are compared.
bool detectInputFormats(const Options& options, const std::string& head, const std::string& name,
                        std::shared_ptr<const InputFormats>& formats, std::string& error) {
    const std::shared_ptr<const InputFormats> earlier = std::move(formats);
    formats.reset();
    const Detection detection = detectFormats(head, options);
    if (detection.undecided) {
        error = undecided(detection, name) + "; give -F";
        return false;
    }
    if (!detection.refused.empty()) {
        error = name + ": " + detection.refused;
        return false;
    }
    if (detection.formats.empty()) {
        error = whyNone(detection, name);
        return false;
    }
    std::vector<std::size_t> shapes;
    bool search = options.search;
    for (const DetectedFormat& format : detection.formats) {
        shapes.push_back(format.shape);
        // Timestamps inside lines are searched for, as they were found.
        search = search || !format.atStart;
    }
    // The order of the shapes counts as well: the same ones found in another order get plans of
    // their own.
    if (earlier != nullptr && earlier->shapes == shapes && earlier->options.search == search) {
        formats = earlier;
        return true;
    }
    auto own = std::make_shared<InputFormats>();
    own->options = options;
    own->shapes = shapes;
    own->options.formats.clear();
    for (const std::size_t shape : shapes) {
        own->options.formats.emplace_back(logShapes[shape].format);
    }
    own->options.search = search;
    // A log's lines go on after their timestamp: -F auto lets the rest be,
    // unless --rest=error asks otherwise.
    if (!own->options.restGiven) own->options.leftoverIsError = false;
    std::string planError;
    // Planned last, from the copy whose formats, search and leftover rule are now settled; options
    // and plans stay together in one shared object.
    own->plans = planFormats(own->options, planError);
    formats = std::move(own);
    return true;
}

} // namespace parse_date
