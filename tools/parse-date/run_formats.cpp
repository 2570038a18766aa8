/*
 * Turns the FORMAT texts of a run into plans, parsing each in turn and stopping at the first that
 * has a problem, with a message that quotes the offending part. The options are reduced to one
 * PlanSettings beforehand, so the plans all share the same rules.
 */
#include "run_formats.h"

#include <utility>

#include "escape.h"

namespace parse_date {
namespace {

std::string describe(const std::string& format, const FormatProblem& problem) {
    std::string quoted;
    // `begin` and `end` are byte offsets into `format`, `end` exclusive: 3 and 5 quote the two
    // bytes at 3 and 4.
    appendQuoted(quoted, format.data() + problem.begin, problem.end - problem.begin);
    switch (problem.kind) {
    case FormatProblem::Kind::unfinished:
        return "FORMAT ends in the middle of the directive " + quoted;
    case FormatProblem::Kind::noDirective:
        return "FORMAT has " + quoted + ", which is no directive";
    case FormatProblem::Kind::modifierRefused:
        return "FORMAT has " + quoted + ": %" + std::string(1, problem.conversion) + " takes no " +
               std::string(1, problem.modifier) + " modifier";
    case FormatProblem::Kind::combination:
        return "FORMAT has " + quoted + ": " + problem.why;
    case FormatProblem::Kind::none:
        break;
    }
    return {};
}

} // namespace

PlanSettings planSettingsOf(const Options& options) {
    PlanSettings settings;
    // Leftover text is refused only when leftoverIsError is set and there is neither a rewrite nor
    // a window.
    settings.restAllowed = options.rewrite || options.window() || !options.leftoverIsError;
    settings.search = options.search;
    settings.hasYear = options.hasYear;
    settings.year = options.year;
    settings.foldsCase = options.ignoreCase;
    // Detected FORMATs are read where detection would find them, so that a
    // line it did not look at is read by the same rule.
    settings.asShapes = options.autoFormats;
    settings.readsAbbreviations = options.hasZone;
    return settings;
}

std::vector<FormatPlan> planFormats(const Options& options, std::string& error) {
    std::vector<FormatPlan> plans;
    plans.reserve(options.formats.size());
    const PlanSettings settings = planSettingsOf(options);
    for (const std::string& text : options.formats) {
        ParsedFormat parsed = parseFormat(text);
        if (parsed.problem.kind != FormatProblem::Kind::none) {
            error = describe(text, parsed.problem);
            // Plans already made are dropped. No FORMATs at all also give an empty vector, but
            // leave `error` untouched.
            return {};
        }
        plans.emplace_back(text, std::move(parsed), settings);
    }
    return plans;
}

} // namespace parse_date
