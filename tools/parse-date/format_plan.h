// Each FORMAT of a run, checked and made ready: what the library and the
// tool read, where a match can start, and the record each parse starts from.
#ifndef PARSE_DATE_FORMAT_PLAN_H
#define PARSE_DATE_FORMAT_PLAN_H

#include <ctime>
#include <string>
#include <vector>

#include "options.h"
#include "timestamp_layer.h"

namespace parse_date {

struct FormatPlan {
    FormatPlan(const std::string& text, ParsedFormat parsed, const Options& options);

    const std::string& text; // as given
    ParsedFormat parsed;
    CompiledFormat compiled;
    MatchStarts starts;
    // The same with FORMAT's literal letters folded, for --ignore-case: it
    // reads a line whose letters were folded.
    CompiledFormat foldedCompiled;
    MatchStarts foldedStarts;
    bool formatFolded;   // folding changed a literal letter
    tm start{};          // 1900-01-01T00:00:00, or January 1 of --year
    FormatFields stored; // what a match sets: FORMAT's fields, --year's, %j's or a week's date
    DateRule dateRule;   // which fields give the date
    bool readsYear;      // a year of its own, so --year and the roll-over leave it be
};

// Every FORMAT of `options`, in order; `error` says why one cannot run.
std::vector<FormatPlan> planFormats(const Options& options, std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_FORMAT_PLAN_H
