#include "mismatch.h"

#include <korvane/date_parser.h>

#include "escape.h"

namespace parse_date {
namespace {

// Where the first `count` (one or more) elements of FORMAT leave the input,
// or null.
const char* parsePrefix(const std::string& format, const std::vector<FormatElement>& elements,
                        std::size_t count, const std::string& input, const tm& start) {
    const std::string prefix = format.substr(0, elements[count - 1].end);
    tm t = start;
    return DateParser::windowsStrptime(input.c_str(), prefix.c_str(), &t);
}

} // namespace

std::string explainMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                            const std::string& input, const tm& start) {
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
    return why;
}

} // namespace parse_date
