/*
 * Vets a format before it is used and explains afterwards why an input did not fit it. checkFormat
 * walks the directives up to the first bad one and gathers the fields they store. explainMismatch
 * relies on a format that passed that check: it splits it into elements and parses the input with
 * prefixes of it until one element is left to blame.
 */
#include "format_check.h"

#include <korvane/date_parser.h>
#include <korvane/format_directives.h>

#include <cstring>
#include <vector>

namespace korvane_date_python {

FormatInfo checkFormat(const char* format, std::size_t length) {
    FormatInfo info;
    for (std::size_t i = 0; i < length;) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        const std::size_t begin = i++;
        char modifier = '\0';
        if (i < length && (format[i] == 'E' || format[i] == 'O')) modifier = format[i++];
        // Reached by a lone '%' at the end and by one followed by just a modifier: "%Y-%E" is
        // reported as '%E'.
        if (i >= length) {
            info.error = "format ends in the middle of the directive '" +
                         std::string(format + begin, length - begin) + "'";
            return info;
        }
        const DateParser::detail::DirectiveRow* row = DateParser::detail::findDirective(format[i]);
        ++i;
        if (row == nullptr) {
            info.error = "'" + std::string(format + begin, i - begin) + "' is no directive";
            return info;
        }
        if (modifier != '\0' && !DateParser::detail::acceptsModifier(*row, modifier)) {
            info.error = "'" + std::string(format + begin, i - begin) + "': %" +
                         std::string(1, format[i - 1]) + " takes no " + modifier + " modifier";
            return info;
        }
        info.stores = static_cast<unsigned short>(info.stores | row->stores);
    }
    return info;
}

std::string explainMismatch(const char* format, const char* input, const tm& start) {
    // Where each element ends: a byte, or '%', a modifier and a conversion.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; format[i] != '\0';) {
        if (format[i] == '%') {
            // Stepping over the conversion unseen needs a checked format: an unfinished directive
            // would carry i past the NUL.
            i += format[i + 1] == 'E' || format[i + 1] == 'O' ? 3 : 2;
        } else {
            ++i;
        }
        ends.push_back(i);
    }
    if (ends.empty()) return "the format is empty";
    // Invariant: the first `fits` elements fit and leave the input at `at`;
    // the first `fails` do not.
    std::size_t fits = 0;
    // The whole format is taken to fail without a try, so an input that does fit would get its
    // last element blamed. With "%Y-%m-%d" and "2024-03-xx", prefixes of 2, 3 and 4 elements fit
    // in turn, which leaves %d at byte 8.
    std::size_t fails = ends.size();
    const char* at = input;
    while (fails - fits > 1) {
        const std::size_t middle = fits + (fails - fits) / 2;
        const std::string prefix(format, ends[middle - 1]);
        // A fresh record each round, so that fields set by an earlier prefix do not carry into
        // this one.
        tm t = start;
        if (const char* end = DateParser::windowsStrptime(input, prefix.c_str(), &t)) {
            fits = middle;
            at = end;
        } else {
            fails = middle;
        }
    }
    const std::size_t begin = fails == 1 ? 0 : ends[fails - 2];
    const std::string element(format + begin, ends[fails - 1] - begin);
    const std::string offset = std::to_string(at - input);
    if (element[0] != '%') {
        return "expected '" + element + "' at byte " + offset;
    }
    std::string why = element + " at byte " + offset;
    const char conversion = element.back();
    if (conversion == 'p') {
        why += " (AM or PM, after an hour 0-11)";
    } else if (std::strchr("aAbBh", conversion) != nullptr) {
        why += " (English names, case-sensitive: Mar, March)";
    }
    return why;
}

} // namespace korvane_date_python
