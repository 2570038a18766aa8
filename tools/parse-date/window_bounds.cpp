#include "window_bounds.h"

#include "escape.h"
#include "timestamp_layer.h"

namespace parse_date {
namespace {

// The ISO 8601 shapes a bound may take, longest first; a space may stand
// for the T.
constexpr const char* shapes[] = {
    "%Y-%m-%dT%H:%M:%S.%f%z",
    "%Y-%m-%dT%H:%M:%S%z",
    "%Y-%m-%dT%H:%M%z",
    "%Y-%m-%dT%H:%M:%S.%f",
    "%Y-%m-%dT%H:%M:%S",
    "%Y-%m-%dT%H:%M",
    "%Y-%m-%d %H:%M:%S.%f%z",
    "%Y-%m-%d %H:%M:%S%z",
    "%Y-%m-%d %H:%M%z",
    "%Y-%m-%d %H:%M:%S.%f",
    "%Y-%m-%d %H:%M:%S",
    "%Y-%m-%d %H:%M",
    "%Y-%m-%d",
};

bool readBound(const char* option, const std::string& text, ZonePlacement& zones, Instant& instant,
               std::string& error) {
    std::string line = text;
    for (const char* shape : shapes) {
        const std::string format = shape;
        const ParsedFormat parsed = parseFormat(format);
        const CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), false);
        tm t{};
        t.tm_mday = 1;
        ExtraFields tool;
        MeridiemCache cache;
        char* const begin = &line[0];
        char* const end = begin + line.size();
        if (compiled.run(begin, end, t, tool, cache) != end) continue;
        // A date that does not exist is an error, never rolled over.
        std::string problem = strictProblem(t, parsed.fields);
        int offset = 0;
        if (problem.empty()) instant = zones.place(t, tool, offset, problem);
        if (!problem.empty()) {
            error = std::string(option) + " ";
            appendQuoted(error, text.data(), text.size(), 64);
            error += " " + problem;
            return false;
        }
        return true;
    }
    error = std::string(option) + " takes a time in ISO 8601 (2021-03-07T14:05:09, with .fraction "
                                  "and an offset if need be), not ";
    appendQuoted(error, text.data(), text.size(), 64);
    return false;
}

} // namespace

bool readWindow(const Options& options, ZonePlacement& zones, Window& window, std::string& error) {
    window.hasSince = !options.since.empty();
    window.hasUntil = !options.until.empty();
    if ((window.hasSince && !readBound("--since", options.since, zones, window.since, error)) ||
        (window.hasUntil && !readBound("--until", options.until, zones, window.until, error))) {
        return false;
    }
    if (window.hasSince && window.hasUntil && window.until < window.since) {
        error = "--since is after --until: no time lies between them";
        return false;
    }
    return true;
}

} // namespace parse_date
