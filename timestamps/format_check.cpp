/*
 * Splits a format string, in one pass from left to right, into white space, literal bytes and
 * directives, and gathers the fields its directives give. Each directive is looked up first among
 * the library's rows, then among the layer's, and its row's bits are merged into one running set
 * of fields. The scan stops at the first directive it can't accept. Only a format that scans to
 * its end goes on to the week-date rules, which judge the gathered fields as a whole and then go
 * back to the elements to find the directive to point at.
 */
#include "format_check.h"

#include <korvane/format_directives.h>
#include <korvane/timestamp_directives.h>

#include <cctype>

namespace korvane::timestamps {
namespace {

using DateParser::detail::DirectiveRow;

// What a row of the library's directive table stores, as this layer counts it.
constexpr FormatFields fieldsOf(unsigned short stores) {
    using namespace DateParser::detail;
    // Fields with no bit tested here stay false: the overload for a layer row sets five of them,
    // and parseFormat sets weekNumber.
    FormatFields f;
    f.weekday = (stores & weekdayField) != 0;
    f.dayOfYear = (stores & dayOfYearField) != 0;
    f.year = (stores & yearField) != 0;
    f.month = (stores & monthField) != 0;
    f.dayOfMonth = (stores & dayOfMonthField) != 0;
    f.hour = (stores & hourField) != 0;
    f.minute = (stores & minuteField) != 0;
    f.second = (stores & secondField) != 0;
    return f;
}

// The layer's own directives, which take no modifier, from the table the
// compile-time check of CheckedTimestampFormat is built from too.
using DateParser::detail::TimestampDirectiveRow;

constexpr FormatFields fieldsOf(const TimestampDirectiveRow& row) {
    using namespace DateParser::detail;
    FormatFields f = fieldsOf(row.stores);
    f.offset = (row.reads & offsetField) != 0;
    f.fraction = (row.reads & fractionField) != 0;
    f.epoch = (row.reads & epochField) != 0;
    f.isoYear = (row.reads & isoYearField) != 0;
    f.isoWeek = (row.reads & isoWeekField) != 0;
    return f;
}

// Merging is a plain "or", so a repeated directive changes nothing and a field once set is never
// cleared.
void add(FormatFields& to, const FormatFields& from) {
    to.weekday = to.weekday || from.weekday;
    to.dayOfYear = to.dayOfYear || from.dayOfYear;
    to.year = to.year || from.year;
    to.month = to.month || from.month;
    to.dayOfMonth = to.dayOfMonth || from.dayOfMonth;
    to.hour = to.hour || from.hour;
    to.minute = to.minute || from.minute;
    to.second = to.second || from.second;
    to.offset = to.offset || from.offset;
    to.fraction = to.fraction || from.fraction;
    to.epoch = to.epoch || from.epoch;
    to.weekNumber = to.weekNumber || from.weekNumber;
    to.isoYear = to.isoYear || from.isoYear;
    to.isoWeek = to.isoWeek || from.isoWeek;
}

// The first element whose conversion is `conversion`, for a problem's place.
FormatProblem combinationProblem(const char* format, const std::vector<FormatElement>& elements,
                                 char conversion, const char* why) {
    for (const FormatElement& e : elements) {
        // Literals are skipped because their byte may equal the letter sought: in "V %V" the
        // problem is placed at [2, 4), not at the leading V. The last byte of a directive is its
        // conversion, with or without a modifier.
        if (e.kind != FormatElement::Kind::literal && e.kind != FormatElement::Kind::whiteSpace &&
            format[e.end - 1] == conversion) {
            return {FormatProblem::Kind::combination, e.begin, e.end, conversion, 0, why};
        }
    }
    // Kind none reads as "no problem" to the caller, so a caller must ask for a letter that its
    // own condition shows to be present.
    return {};
}

// An ISO week date needs its three parts, and takes no other year: a week
// of %V counted in a calendar year, or a day of the year in an ISO year,
// names no day.
FormatProblem checkWeekDate(const char* format, const std::vector<FormatElement>& elements,
                            const FormatFields& f) {
    // "%Y-%V" stops here and is reported at %V, [3, 5).
    if (f.isoWeek && (!f.isoYear || f.year)) {
        return combinationProblem(format, elements, 'V',
                                  f.weekday ? "the ISO week %V needs the ISO year %G, not %Y, %y "
                                              "or %C"
                                            : "the ISO week %V needs the ISO year %G and a "
                                              "weekday (%a, %A, %w or %u), not %Y, %y or %C");
    }
    // "%G-%V" passes the test above but has no weekday, so it is reported at %G, [0, 2). Between
    // them the two tests refuse a calendar year beside %G, whether or not %V is there.
    if (f.isoYear && (!f.isoWeek || !f.weekday)) {
        return combinationProblem(format, elements, 'G',
                                  "the ISO year %G needs the ISO week %V and a weekday (%a, %A, "
                                  "%w or %u)");
    }
    if (f.isoYear && f.dayOfYear) {
        return combinationProblem(format, elements, 'j',
                                  "a day of the year %j needs %Y, not the ISO year %G");
    }
    return {};
}

} // namespace

// On a problem, the elements and fields accepted before it stay in the result, so callers must
// look at problem.kind first. An empty format gives no elements and kind none.
ParsedFormat parseFormat(const char* format, std::size_t size) {
    ParsedFormat result;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t begin = i;
        const char c = format[i];
        // The cast matters: isspace is undefined for a negative char other than EOF.
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            result.elements.push_back({FormatElement::Kind::whiteSpace, begin, ++i});
            continue;
        }
        if (c != '%') {
            result.elements.push_back({FormatElement::Kind::literal, begin, ++i});
            continue;
        }
        ++i;
        char modifier = 0;
        if (i < size && (format[i] == 'E' || format[i] == 'O')) {
            modifier = format[i++];
        }
        if (i >= size) {
            result.problem = {FormatProblem::Kind::unfinished, begin, size, 0, modifier};
            return result;
        }
        const char conversion = format[i];
        ++i;
        const DirectiveRow* row = DateParser::detail::findDirective(conversion);
        const TimestampDirectiveRow* layer =
            row == nullptr ? DateParser::detail::findTimestampDirective(conversion) : nullptr;
        if (row == nullptr && layer == nullptr) {
            result.problem = {FormatProblem::Kind::noDirective, begin, i, conversion, modifier};
            return result;
        }
        // The layer test comes first because row is null for a layer directive and must not be
        // dereferenced.
        if (modifier != 0 &&
            (layer != nullptr || !DateParser::detail::acceptsModifier(*row, modifier))) {
            result.problem = {FormatProblem::Kind::modifierRefused, begin, i, conversion, modifier};
            return result;
        }
        add(result.fields, layer != nullptr ? fieldsOf(*layer) : fieldsOf(row->stores));
        // The row's stores bits don't carry the week number, so it is recognised by the directive
        // itself.
        result.fields.weekNumber =
            result.fields.weekNumber ||
            (row != nullptr && row->directive == DateParser::detail::Directive::weekNumber);
        result.elements.push_back({layer != nullptr ? FormatElement::Kind::layerDirective
                                                    : FormatElement::Kind::directive,
                                   begin, i});
    }
    // This waits for the whole format because the parts may come in any order, such as %V before
    // %G.
    result.problem = checkWeekDate(format, result.elements, result.fields);
    return result;
}

} // namespace korvane::timestamps
