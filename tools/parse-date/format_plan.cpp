/*
 * Turns the FORMATs of the options into plans, or into one line that says why the first bad one
 * cannot run. Each plan compiles its FORMAT twice, as given and with its letters folded, and works
 * out the record that parses start from and the fields a match counts as setting. A plan keeps a
 * reference to its FORMAT's text, so the options must outlive the plans.
 */
#include "format_plan.h"

#include <utility>

#include "escape.h"

namespace parse_date {
namespace {

// Only the bytes of the faulty directive are quoted, not the whole FORMAT.
std::string describe(const std::string& format, const FormatProblem& problem) {
    std::string quoted;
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

// The folded members reuse the elements parsed from the unfolded text, so folding must leave every
// byte at its offset.
FormatPlan::FormatPlan(const std::string& text_, ParsedFormat parsed_, const Options& options)
    : text(text_), parsed(std::move(parsed_)),
      // In a search, %s takes an epoch, not a pid or a status: nine digits
      // and more (since 1973).
      compiled(text, parsed.elements, parsed.elements.size(),
               options.rewrite || options.window() || !options.leftoverIsError,
               options.search ? 9 : 1),
      starts(text, parsed.elements),
      foldedCompiled(foldFormatCase(text, parsed.elements), parsed.elements, parsed.elements.size(),
                     options.rewrite || options.window() || !options.leftoverIsError,
                     options.search ? 9 : 1),
      foldedStarts(foldFormatCase(text, parsed.elements), parsed.elements),
      formatFolded(foldFormatCase(text, parsed.elements) != text), stored(parsed.fields),
      dateRule(dateRuleOf(parsed.fields)), readsYear(parsed.fields.year || parsed.fields.isoYear) {
    // Every parse starts here: a real date whatever FORMAT leaves out.
    start.tm_mday = 1;
    if (!readsYear) {
        // tm counts years from 1900: 2024 is stored as 124.
        start.tm_year = options.year - 1900;
        // The year is filled in either way, but counts as given only when the options have one.
        stored.year = options.hasYear;
    }
    // Month and day are worked out from other fields here, so they count as set though FORMAT may
    // not name them.
    if (dateRule != DateRule::asRead) {
        stored.month = true;
        stored.dayOfMonth = true;
    }
}

std::vector<FormatPlan> planFormats(const Options& options, std::string& error) {
    std::vector<FormatPlan> plans;
    plans.reserve(options.formats.size());
    for (const std::string& text : options.formats) {
        ParsedFormat parsed = parseFormat(text);
        if (parsed.problem.kind != FormatProblem::Kind::none) {
            error = describe(text, parsed.problem);
            // One bad FORMAT fails them all: plans already made are dropped.
            return {};
        }
        plans.emplace_back(text, std::move(parsed), options);
    }
    return plans;
}

} // namespace parse_date
