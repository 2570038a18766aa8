// FORMAT as a list of elements, checked before any input is read: each
// directive must be one the library's language has, with a modifier it
// accepts, or one of the tool's own (%z, %f, %s, %F). Also says which date
// fields FORMAT gives, for --strict.
#ifndef PARSE_DATE_FORMAT_ELEMENTS_H
#define PARSE_DATE_FORMAT_ELEMENTS_H

#include <cstddef>
#include <string>
#include <vector>

namespace parse_date {

struct FormatElement {
    enum class Kind { whiteSpace, literal, directive, toolDirective };
    Kind kind;
    std::size_t begin; // offset in FORMAT
    std::size_t end;   // one past the element: "%Ey" is three bytes
};

// Which fields of the record the elements of a format store: a weekday
// (%a %A %w), a day of the year (%j), the three parts of a date and of a time;
// and what the tool's own directives read: an offset (%z), a fraction of a
// second (%f), seconds since the epoch (%s).
struct FormatFields {
    bool weekday = false;
    bool dayOfYear = false;
    bool year = false;
    bool month = false;
    bool dayOfMonth = false;
    bool hour = false;
    bool minute = false;
    bool second = false;
    bool offset = false;
    bool fraction = false;
    bool epoch = false;
};

struct ParsedFormat {
    std::vector<FormatElement> elements;
    FormatFields fields;
    std::string error; // empty when FORMAT can run; else why not, one line
};

// White space is what isspace says in the "C" locale, as the tool runs.
ParsedFormat parseFormat(const std::string& format);

} // namespace parse_date

#endif // PARSE_DATE_FORMAT_ELEMENTS_H
