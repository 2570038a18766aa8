// What the module needs to know of a format before it parses with it: is it
// one the library can ever match, which fields does it store, and, when an
// input does not fit, where the match failed.
#ifndef KORVANE_DATE_PYTHON_FORMAT_CHECK_H
#define KORVANE_DATE_PYTHON_FORMAT_CHECK_H

#include <cstddef>
#include <ctime>
#include <string>

namespace korvane_date_python {

struct FormatInfo {
    std::string error;         // empty when the library can match the format
    unsigned short stores = 0; // DateParser::detail::Field bits
};

FormatInfo checkFormat(const char* format, std::size_t length);

// For an input the format does not fit, parsed from `start`: "%d at byte 8",
// "expected '-' at byte 4". A walk that fits a prefix of the elements also
// fits every shorter one, so the element is found by bisection.
// `format` has been checked.
std::string explainMismatch(const char* format, const char* input, const tm& start);

} // namespace korvane_date_python

#endif // KORVANE_DATE_PYTHON_FORMAT_CHECK_H
