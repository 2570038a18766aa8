// A FORMAT checked and made ready to find timestamps in lines: what the
// library and the layer read, where a match can start, and the record each
// parse starts from.
#ifndef KORVANE_TIMESTAMPS_FORMAT_PLAN_H
#define KORVANE_TIMESTAMPS_FORMAT_PLAN_H

#include <ctime>
#include <string>

#include "date_rule.h"
#include "format_check.h"
#include "format_split.h"
#include "match_starts.h"
#include "shape_fit.h"

namespace korvane::timestamps {

// How the lines are read, which changes what a plan accepts.
struct PlanSettings {
    bool restAllowed = false; // text may follow a timestamp
    bool search = false;      // a timestamp may start anywhere in a line
    bool hasYear = false;     // `year` was given, for FORMATs that read none
    int year = 1900;
    bool foldsCase = true; // made ready too for lines whose letters were folded
    // A FORMAT that is a row of the table of log shapes is taken only where
    // it fits the row's shape (shape_fit.h), as detection found it.
    bool asShapes = false;
    // %Z reads a zone's abbreviation too (CET), which the caller's zone must
    // have at the time read: a zone was given.
    bool readsAbbreviations = false;
};

struct FormatPlan {
    // `text` is kept by reference and must outlive the plan.
    FormatPlan(const std::string& text, ParsedFormat parsed, const PlanSettings& settings);

    const std::string& text; // as given
    ParsedFormat parsed;
    CompiledFormat compiled;
    MatchStarts starts;
    // The same with FORMAT's literal letters folded: it reads a line whose
    // letters were folded. Made only under foldsCase, else empty.
    bool foldsCase;
    CompiledFormat foldedCompiled;
    MatchStarts foldedStarts;
    bool formatFolded;   // folding changed a literal letter
    tm start{};          // 1900-01-01T00:00:00, or January 1 of the given year
    FormatFields stored; // what a match sets: FORMAT's fields, the year's, %j's or a week's date
    DateRule dateRule;   // which fields give the date
    bool readsYear;      // a year of its own, so a given year and a roll-over leave it be
    int shapeRow = -1;   // under asShapes, the row of the table FORMAT is
    ShapeCheck shapeCheck; // and its check
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FORMAT_PLAN_H
