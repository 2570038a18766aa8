/*
 * Splits a FORMAT into elements by byte offsets in one pass from left to right, and gathers the
 * fields its directives set. A conversion is looked up in the library's table first and in the
 * tool's own only when it is not there. The first directive that cannot run ends the pass with an
 * error, so the elements and fields are complete only when the error is empty.
 */
#include "format_elements.h"

#include <korvane/format_directives.h>

#include <cctype>

#include "escape.h"

namespace parse_date {
namespace {

using DateParser::detail::DirectiveRow;

// What a row of the library's directive table stores, as parse-date counts it.
constexpr FormatFields fieldsOf(unsigned short stores) {
    using namespace DateParser::detail;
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

// The tool's own directives, which take no modifier.
struct ToolDirective {
    char conversion;
    FormatFields sets;
};

// Built by a lambda because only one member differs from the defaults; the table below needs it as
// a constant.
constexpr FormatFields offset = [] {
    FormatFields f;
    f.offset = true;
    return f;
}();
constexpr FormatFields fraction = [] {
    FormatFields f;
    f.fraction = true;
    return f;
}();
// An epoch settles a whole date and time, so %s counts as giving those fields as well as its own.
constexpr FormatFields epoch = [] {
    FormatFields f = fieldsOf(DateParser::detail::dateFields | DateParser::detail::timeFields);
    f.epoch = true;
    return f;
}();

constexpr ToolDirective toolDirectives[] = {
    {'z', offset},
    {'f', fraction},
    {'s', epoch},
    {'F', fieldsOf(DateParser::detail::dateFields)}, // spelled out as %Y-%m-%d
};

const ToolDirective* findToolDirective(char conversion) {
    for (const ToolDirective& d : toolDirectives) {
        if (d.conversion == conversion) return &d;
    }
    return nullptr;
}

// Fields only add up: one that an earlier directive set is never cleared by a later one.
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
}

std::string quoted(const std::string& format, std::size_t begin, std::size_t end) {
    std::string out;
    appendQuoted(out, format.data() + begin, end - begin);
    return out;
}

} // namespace

// "%Y-%m" gives a directive at 0 to 2, a literal at 2 to 3 and a directive at 3 to 5. An empty
// FORMAT gives no elements and no error.
ParsedFormat parseFormat(const std::string& format) {
    ParsedFormat result;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t begin = i;
        const char c = format[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            // One element for each byte, so two spaces make two elements. The begin is taken
            // before the increment, the end after it.
            result.elements.push_back({FormatElement::Kind::whiteSpace, begin, ++i});
            continue;
        }
        if (c != '%') {
            result.elements.push_back({FormatElement::Kind::literal, begin, ++i});
            continue;
        }
        ++i;
        char modifier = 0;
        // E or O straight after the % is always taken as a modifier, never as the conversion
        // itself.
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
            modifier = format[i++];
        }
        // Reached by a lone % at the end and by "%E" alike; the check must come before the
        // conversion is read.
        if (i >= format.size()) {
            result.error = "FORMAT ends in the middle of the directive " +
                           quoted(format, begin, format.size());
            return result;
        }
        const char conversion = format[i];
        ++i;
        const DirectiveRow* row = DateParser::detail::findDirective(conversion);
        const ToolDirective* tool = row == nullptr ? findToolDirective(conversion) : nullptr;
        if (row == nullptr && tool == nullptr) {
            result.error = "FORMAT has " + quoted(format, begin, i) + ", which is no directive";
            return result;
        }
        // The tool test comes first: row is null for a tool directive and must not be
        // dereferenced.
        if (modifier != 0 &&
            (tool != nullptr || !DateParser::detail::acceptsModifier(*row, modifier))) {
            result.error = "FORMAT has " + quoted(format, begin, i) + ": %" +
                           std::string(1, conversion) + " takes no " + std::string(1, modifier) +
                           " modifier";
            return result;
        }
        // Exactly one of tool and row is set here, as the checks above have returned otherwise.
        add(result.fields, tool != nullptr ? tool->sets : fieldsOf(row->stores));
        result.elements.push_back(
            {tool != nullptr ? FormatElement::Kind::toolDirective : FormatElement::Kind::directive,
             begin, i});
    }
    return result;
}

} // namespace parse_date
