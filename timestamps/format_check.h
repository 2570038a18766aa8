// A FORMAT checked before any input is read and split into its elements:
// each directive must be one the library's language has, with a modifier it
// accepts, or one this layer reads itself (%z, %f, %s, %Q, %F, %Z, and the
// ISO week date's %G, %V, %u). Also says which fields FORMAT gives, and
// refuses the week directives in a combination that names no date.
#ifndef KORVANE_TIMESTAMPS_FORMAT_CHECK_H
#define KORVANE_TIMESTAMPS_FORMAT_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

namespace korvane::timestamps {

struct FormatElement {
    enum class Kind { whiteSpace, literal, directive, layerDirective };
    Kind kind;
    std::size_t begin; // offset in FORMAT
    std::size_t end;   // one past the element: "%Ey" is three bytes
};

// Which fields of the record the elements of a format store: a weekday
// (%a %A %w), a day of the year (%j), the three parts of a date and of a time;
// and what the layer's own directives read: an offset (%z, %Z), a fraction
// of a second (%f), an epoch (%s, %Q).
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
    bool weekNumber = false; // %U or %W
    bool isoYear = false;    // %G
    bool isoWeek = false;    // %V
};

// Why a FORMAT cannot run; each front end words it its own way.
struct FormatProblem {
    enum class Kind {
        none,
        unfinished,      // ends after "%" or "%E": [begin, end) is the stub
        noDirective,     // "%Q": [begin, end) is the directive
        modifierRefused, // "%Ed": `conversion` takes no `modifier`
        combination      // "%G-%V": [begin, end) is the directive; `why` says what it lacks
    };
    Kind kind = Kind::none;
    std::size_t begin = 0;
    std::size_t end = 0;
    char conversion = 0;
    char modifier = 0;
    const char* why = nullptr; // combination
};

struct ParsedFormat {
    std::vector<FormatElement> elements;
    FormatFields fields;
    FormatProblem problem; // kind none when FORMAT can run
};

// White space is what isspace says in the "C" locale, as both front ends
// run the library.
ParsedFormat parseFormat(const char* format, std::size_t length);
inline ParsedFormat parseFormat(const std::string& format) {
    return parseFormat(format.data(), format.size());
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FORMAT_CHECK_H
