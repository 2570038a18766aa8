#include "format_plan.h"

#include <utility>

#include "case_fold.h"

namespace korvane::timestamps {

FormatPlan::FormatPlan(const std::string& text_, ParsedFormat parsed_, const PlanSettings& settings)
    : text(text_), parsed(std::move(parsed_)),
      // In a search, %s takes an epoch, not a pid or a status: nine digits
      // and more (since 1973).
      compiled(text, parsed.elements, parsed.elements.size(), settings.restAllowed,
               settings.search ? 9 : 1, false, settings.readsAbbreviations),
      starts(text, parsed.elements), foldsCase(settings.foldsCase),
      foldedCompiled(foldsCase ? foldFormatCase(text, parsed.elements) : std::string(),
                     parsed.elements, foldsCase ? parsed.elements.size() : 0, settings.restAllowed,
                     settings.search ? 9 : 1, false, settings.readsAbbreviations),
      foldedStarts(foldFormatCase(text, parsed.elements), parsed.elements),
      formatFolded(foldFormatCase(text, parsed.elements) != text), stored(parsed.fields),
      dateRule(dateRuleOf(parsed.fields)), readsYear(parsed.fields.year || parsed.fields.isoYear) {
    if (settings.asShapes) shapeRow = shapeRowOf(text.c_str());
    if (shapeRow >= 0) shapeCheck = ShapeCheck(logShapes[static_cast<std::size_t>(shapeRow)]);
    // Every parse starts here: a real date whatever FORMAT leaves out.
    start.tm_mday = 1;
    if (!readsYear) {
        start.tm_year = settings.year - 1900;
        stored.year = settings.hasYear;
    }
    if (dateRule != DateRule::asRead) {
        stored.month = true;
        stored.dayOfMonth = true;
    }
}

} // namespace korvane::timestamps
