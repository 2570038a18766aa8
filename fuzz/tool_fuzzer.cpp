// parse-date's line processing in-process, under ASan and UBSan: one or two
// FORMATs and a chunk of lines through plain parsing, --search, --rewrite,
// --since and several -F, with the properties a user relies on:
//   - --rewrite gives one line for each, equal to it outside the timestamp
//     it replaced, which is an ISO 8601 time;
//   - --search prints what a plain parse of the line from where the match
//     starts prints;
//   - --since prints a subset of the lines, in order, unchanged;
//   - --merge of one input prints every line as it came;
//   - --detect counts no line twice, and finds no more lines than it read.
// The first byte chooses the modes; the rest splits as the other targets'
// input does (FORMAT, NUL, lines), a second FORMAT after a tab in the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_detection.h"
#include "fuzz_input.h"
#include "line_processor.h"
#include "options.h"
#include "output_sink.h"
#include "run_formats.h"
#include "zone_placement.h"

using namespace parse_date;

namespace {

// A run of the processor over `lines`; what it printed.
std::string runLines(Options options, const std::vector<std::string>& lines) {
    std::string error;
    const std::vector<FormatPlan> plans = planFormats(options, error);
    if (!error.empty()) return {};
    static const TimeZone utc;
    static const TimeZone paris = [] {
        TimeZone zone;
        static_cast<void>(TimeZone::load("Europe/Paris", zone));
        return zone;
    }();
    ZonePlacement zones(options.hasZone ? paris : utc, utc, options.ambiguous);
    Window window;
    window.hasSince = !options.since.empty();
    window.since.seconds = 1615125909; // 2021-03-07T14:05:09Z
    options.quiet = true;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) std::abort();
    std::string printed;
    {
        OutputSink out(file);
        LineProcessor processor(options, plans, zones, window, out);
        unsigned long number = 0;
        for (const std::string& line : lines) {
            // An exact-size copy: a read past the line is a fault.
            std::string copy(line);
            copy.shrink_to_fit();
            processor.parse({nullptr, "line", ++number}, copy, "\n");
            if (copy != line) std::abort(); // bytes changed for a parse were not put back
        }
        processor.endOfStream();
        if (!out.flush()) std::abort();
    }
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        printed.append(buffer, n);
    }
    static_cast<void>(std::fclose(file));
    return printed;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

bool isIsoByte(char c) {
    return (c >= '0' && c <= '9') || std::strchr("-:T.+Z", c) != nullptr;
}

// Equal outside one stretch, which in `rewritten` is an ISO 8601 time.
bool rewrittenAround(const std::string& line, const std::string& rewritten) {
    if (line == rewritten) return true;
    std::size_t prefix = 0;
    while (prefix < line.size() && prefix < rewritten.size() && line[prefix] == rewritten[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < line.size() - prefix && suffix < rewritten.size() - prefix &&
           line[line.size() - 1 - suffix] == rewritten[rewritten.size() - 1 - suffix]) {
        ++suffix;
    }
    for (std::size_t i = prefix; i < rewritten.size() - suffix; ++i) {
        if (!isIsoByte(rewritten[i])) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t modes = data[0];
    const fuzzing::Split parts = fuzzing::split(data + 1, size - 1);
    std::string format(parts.format, parts.formatLength);
    const std::string text(parts.input, parts.inputLength);
    if (format.empty() || text.size() > 4096) return 0;
    Options options;
    const std::size_t tab = format.find('\t');
    if (tab != std::string::npos && tab > 0 && tab + 1 < format.size()) {
        options.formats = {format.substr(0, tab), format.substr(tab + 1)};
    } else {
        options.formats = {format};
    }
    if ((modes & 1) != 0) {
        options.hasZone = true;
        options.zone = "Europe/Paris";
        options.ambiguous =
            (modes & 2) != 0 ? Options::Ambiguous::later : Options::Ambiguous::error;
    }
    std::string error;
    if (planFormats(options, error).empty() || !error.empty()) return 0; // refused at the start
    std::vector<std::string> lines = splitLines(text);
    for (std::string& line : lines) {
        // Each line as the reader hands it over: no newline inside.
        if (line.find('\n') != std::string::npos) std::abort();
    }

    // Plain, and several FORMATs: whatever happens, nothing is read past a line.
    static_cast<void>(runLines(options, lines));

    Options rewrite = options;
    rewrite.rewrite = true;
    const std::vector<std::string> rewritten = splitLines(runLines(rewrite, lines));
    if (rewritten.size() != lines.size()) std::abort(); // a line lost or added
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!rewrittenAround(lines[i], rewritten[i])) std::abort();
    }

    Options since = options;
    since.since = "2021-03-07T14:05:09Z";
    const std::vector<std::string> kept = splitLines(runLines(since, lines));
    std::size_t next = 0;
    for (const std::string& line : kept) {
        while (next < lines.size() && lines[next] != line)
            ++next;
        if (next++ == lines.size()) std::abort(); // not one of the lines, or out of order
    }

    Options merged = options;
    merged.merge = true;
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    if (runLines(merged, lines) != joined) std::abort(); // a line lost, changed or moved

    const Detection detection = detectFormats(text, options);
    std::size_t found = 0;
    for (const DetectedFormat& format : detection.formats)
        found += format.lines;
    if (found > detection.linesRead || detection.linesRead > lines.size() + 1) std::abort();

    // --search against a plain parse from where its match starts: the match
    // start is where the line's rewrite first differs from the line.
    if ((modes & 4) != 0 && options.formats.size() == 1) {
        Options search = options;
        search.search = true;
        search.leftoverIsError = false; // as --search has it by default
        Options fromStart = options;
        fromStart.leftoverIsError = false;
        Options searchRewrite = search;
        searchRewrite.rewrite = true;
        for (const std::string& line : lines) {
            if (line.size() > 200) continue; // each start is a run of its own
            const std::string found = runLines(search, {line});
            const std::string marked = runLines(searchRewrite, {line});
            if (found.empty() || marked == line + "\n") continue;
            std::size_t start = 0;
            while (start < line.size() && line[start] == marked[start])
                ++start;
            // A rewrite may share its first bytes with the time it replaced.
            bool agrees = false;
            for (std::size_t at = start + 1; at-- > 0 && !agrees;) {
                agrees = runLines(fromStart, {line.substr(at)}) == found;
                if (at == 0) break;
            }
            if (!agrees) std::abort();
        }
    }
    return 0;
}
