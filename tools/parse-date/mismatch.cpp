#include "mismatch.h"

#include "compiled_format.h"
#include "escape.h"

namespace parse_date {
namespace {

// Where the first `count` (one or more) elements of FORMAT leave the input,
// or null.
const char* parsePrefix(const std::string& format, const std::vector<FormatElement>& elements,
                        std::size_t count, std::string& input, const tm& start) {
    const CompiledFormat prefix(format, elements, count, false);
    tm t = start;
    ToolFields tool;
    MeridiemCache cache;
    char* const line = &input[0];
    return prefix.run(line, line + input.size(), t, tool, cache);
}

// The rules a user meets first, said where they bite.
const char* hintFor(char conversion, const char* at) {
    switch (conversion) {
    case 'p':
        return " (AM or PM, which must end the input, after an hour 0-11)";
    case 'a':
    case 'A':
    case 'b':
    case 'B':
    case 'h':
        return " (English names, case-sensitive: Mar, March)";
    case 'n':
    case 't':
    case '%':
        return "";
    default:
        return *at == ' ' || *at == '\t' ? " (a number takes no leading blank)" : "";
    }
}

const char* toolHintFor(char conversion) {
    switch (conversion) {
    case 'z':
        return " (Z, +hh, +hhmm or +hh:mm, at most 24:00)";
    case 'f':
        return " (1 to 9 digits)";
    case 's':
        return " (seconds since the epoch, within the years 0-9999)";
    default:
        return "";
    }
}

} // namespace

std::string explainMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                            std::string& input, const tm& start) {
    if (elements.empty()) {
        return "no element"; // an empty FORMAT fits every input
    }
    // Invariant: the first `fits` elements fit and leave the input at `at`;
    // the first `fails` do not.
    std::size_t fits = 0;
    std::size_t fails = elements.size();
    const char* at = input.c_str();
    while (fails - fits > 1) {
        const std::size_t middle = fits + (fails - fits) / 2;
        if (const char* end = parsePrefix(format, elements, middle, input, start)) {
            fits = middle;
            at = end;
        } else {
            fails = middle;
        }
    }
    const FormatElement& element = elements[fails - 1];
    std::string why;
    if (element.kind == FormatElement::Kind::literal) {
        why = "expected ";
        appendQuoted(why, format.data() + element.begin, element.end - element.begin);
    } else {
        // A checked directive is printable ASCII: shown as written.
        why.append(format, element.begin, element.end - element.begin);
    }
    const auto offset = static_cast<std::size_t>(at - input.c_str());
    if (offset == input.size()) {
        why += " at the end";
    } else {
        why += " at ";
        appendQuoted(why, at, input.size() - offset, quotedLimit);
    }
    if (element.kind == FormatElement::Kind::directive) {
        why += hintFor(format[element.end - 1], at);
    } else if (element.kind == FormatElement::Kind::toolDirective) {
        why += toolHintFor(format[element.end - 1]);
    }
    return why;
}

} // namespace parse_date
