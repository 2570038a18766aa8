// --detect and -F auto: what of an input detection looks at, what it
// prints, and the FORMATs an input is then read with.
#ifndef PARSE_DATE_FORMAT_DETECTION_H
#define PARSE_DATE_FORMAT_DETECTION_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "input_stream.h"
#include "options.h"
#include "run_formats.h"
#include "timestamp_layer.h"

namespace parse_date {

// The most bytes detection reads of an input: of a file that can be read
// anywhere and is longer than its head, a share of the lines from its
// middle and its end, so that a shape first written late is seen.
constexpr std::size_t detectionBytes = std::size_t{1} << 20;
constexpr std::size_t laterLines = 200;
constexpr std::size_t laterBytes = std::size_t{1} << 16;

// What detection looks at in `input`: its head, which read() then hands
// over again, and lines from later in it where it can be read there.
std::string detectionText(InputStream& input);

// Looks at the lines of `text` (the head of an input), up to
// detectionLines, with the table planned once for the run.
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
    std::vector<std::size_t> shapes; // the rows detected, in order
};

// False with `error`, one line, when no FORMAT fits or the lines cannot
// decide between day-first and month-first. On entry `formats` may hold an
// earlier input's of the same `options`: an input whose lines give the same
// rows shares them, planned once.
bool detectInputFormats(const Options& options, InputStream& input, const std::string& name,
                        std::shared_ptr<const InputFormats>& formats, std::string& error);
// The same from the first lines of an input, already read (--follow).
bool detectInputFormats(const Options& options, const std::string& head, const std::string& name,
                        std::shared_ptr<const InputFormats>& formats, std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_FORMAT_DETECTION_H
