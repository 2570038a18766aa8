// --detect and -F auto: which FORMATs of the table of log shapes find the
// timestamps in the first lines of an input.
#ifndef PARSE_DATE_FORMAT_DETECTION_H
#define PARSE_DATE_FORMAT_DETECTION_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "format_plan.h"
#include "input_stream.h"
#include "options.h"

namespace parse_date {

// How many lines of an input detection looks at, and the most bytes: of
// a file that can be read anywhere and is longer than its head, a share of
// them from its middle and its end, so that a shape first written late is
// seen.
constexpr std::size_t detectionLines = 1000;
constexpr std::size_t detectionBytes = std::size_t{1} << 20;
constexpr std::size_t laterLines = 200;
constexpr std::size_t laterBytes = std::size_t{1} << 16;

// What detection looks at in `input`: its head, which read() then hands
// over again, and lines from later in it where it can be read there.
std::string detectionText(InputStream& input);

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
};

// Looks at the lines of `text` (the head of an input), up to
// detectionLines.
Detection detectFormats(const std::string& text, const Options& options);

// What --detect prints for an input called `name`: a line per FORMAT, or
// that the lines cannot decide (then false). When nothing fits, false and
// nothing printed: whyNone() says it.
bool describeDetection(const Detection& detection, const std::string& name, std::string& out);

// Why no FORMAT fits an input called `name`, as one line without the end.
std::string whyNone(const Detection& detection, const std::string& name);

// -F auto for one input: its own options (FORMATs as detected, --search
// when a timestamp sits inside a line) and its plans, which refer to them.
struct InputFormats {
    Options options;
    std::vector<FormatPlan> plans;
};

// False with `error`, one line, when no FORMAT fits or the lines cannot
// decide between day-first and month-first.
bool detectInputFormats(const Options& options, InputStream& input, const std::string& name,
                        std::unique_ptr<InputFormats>& formats, std::string& error);
// The same from the first lines of an input, already read (--follow).
bool detectInputFormats(const Options& options, const std::string& head, const std::string& name,
                        std::unique_ptr<InputFormats>& formats, std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_FORMAT_DETECTION_H
