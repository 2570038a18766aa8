/*
 * Turns the --since and --until texts into the instants of a Window. A bound goes first to
 * readTimeWord, which may settle it as an instant or as the midnight of some day; other text is
 * tried as a time of day, then as a date with or without a time. Fields gained this way must pass
 * strictProblem before ZonePlacement makes an instant of them, so --ambiguous governs bounds too.
 */
#include "window_bounds.h"

#include <ctime>

#include "escape.h"
#include "time_words.h"
#include "timestamp_layer.h"

namespace parse_date {
namespace {

// The ISO 8601 shapes a bound may take, longest first; a space may stand
// for the T, and the basic form goes without separators (20210307T140509Z).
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
    "%Y%m%dT%H%M%S.%f%z",
    "%Y%m%dT%H%M%S%z",
    "%Y%m%dT%H%M%S.%f",
    "%Y%m%dT%H%M%S",
};

// A time of day alone: today, in --zone.
constexpr const char* timeShapes[] = {"%H:%M:%S.%f", "%H:%M:%S", "%H:%M"};

// `text` through one of `formats`, whole, into `t` and `extra`.
template <std::size_t count>
bool readShape(std::string& text, const char* const (&formats)[count], tm& t, ExtraFields& extra,
               FormatFields& fields) {
    for (const char* shape : formats) {
        const std::string format = shape;
        const ParsedFormat parsed = parseFormat(format);
        const CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), false);
        // Fresh values for each shape, so nothing a failed one wrote reaches the next. Day 1
        // stands in because a zeroed tm has day 0, which no month has.
        t = tm{};
        t.tm_mday = 1;
        extra = ExtraFields{};
        MeridiemCache cache;
        char* const begin = &text[0];
        char* const end = begin + text.size();
        // Stopping short of the end is a mismatch: %H:%M may read the start of 14:05:09, but the
        // :09 left over rules it out.
        if (compiled.run(begin, end, t, extra, cache) == end) {
            fields = parsed.fields;
            return true;
        }
    }
    return false;
}

bool readBound(const char* option, const std::string& text, long long now, ZonePlacement& zones,
               Instant& instant, std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = std::string(option) + " ";
        appendQuoted(error, text.data(), text.size(), 64);
        error += " " + why;
        return false;
    };
    TimeWord word;
    const char* why = nullptr;
    // readTimeWord must set `why` whenever it returns false, as fail builds a string from it.
    if (!readTimeWord(text, now, word, why)) return fail(why);
    if (word.kind == TimeWord::Kind::instant) {
        instant = word.instant;
        return true;
    }
    tm t{};
    ExtraFields extra;
    FormatFields fields;
    // A comma may stand for the decimal point, as ISO 8601 allows.
    std::string line = text;
    const std::size_t comma = line.find(',');
    // Only the first comma is changed, and only with text on both sides: 14:05:09,25 becomes
    // 14:05:09.25. The change is made in a copy, so errors quote the bound as given.
    if (comma != std::string::npos && comma > 0 && comma + 1 < line.size()) line[comma] = '.';
    // The date depends on the zone: at 20:00 UTC on 7 March, a zone at +09:00 already has 8 March.
    const tm today = zones.localFields(now);
    if (word.kind == TimeWord::Kind::midnight) {
        tm midnight = today;
        midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
        // Days are added to the fields as if they were UTC, so each is 86400 seconds whatever the
        // clocks do: -1 from 1 March 2021 gives 28 February. The zone comes in only at place().
        t = recordOf(epochSeconds(midnight) + word.days * 86400LL);
        fields.year = fields.month = fields.dayOfMonth = true;
    } else if (readShape(line, timeShapes, t, extra, fields)) {
        t.tm_year = today.tm_year;
        t.tm_mon = today.tm_mon;
        t.tm_mday = today.tm_mday;
    } else if (!readShape(line, shapes, t, extra, fields)) {
        error = std::string(option) +
                " takes a time in ISO 8601 (2021-03-07T14:05:09, with .fraction and an offset if "
                "need be), a time of day, @EPOCH, now, today, yesterday, tomorrow or a relative "
                "time (-1h), not ";
        appendQuoted(error, text.data(), text.size(), 64);
        return false;
    }
    // A date that does not exist is an error, never rolled over.
    std::string problem = strictProblem(t, fields);
    int offset = 0;
    if (problem.empty()) instant = zones.place(t, extra, offset, problem);
    // fail returns false, so a problem from either check ends here with its message.
    return problem.empty() || fail(problem);
}

} // namespace

bool readWindow(const Options& options, ZonePlacement& zones, Window& window, std::string& error) {
    window.hasSince = !options.since.empty();
    window.hasUntil = !options.until.empty();
    // Relative times count from the run's start, once for both bounds.
    const long long now = static_cast<long long>(std::time(nullptr));
    // --since is read first, so its error is the one shown when both bounds are bad.
    if ((window.hasSince &&
         !readBound("--since", options.since, now, zones, window.since, error)) ||
        (window.hasUntil &&
         !readBound("--until", options.until, now, zones, window.until, error))) {
        return false;
    }
    // Equal bounds pass.
    if (window.hasSince && window.hasUntil && window.until < window.since) {
        error = "--since is after --until: no time lies between them";
        return false;
    }
    return true;
}

} // namespace parse_date
