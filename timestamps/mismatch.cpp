#include "mismatch.h"

#include "format_split.h"

namespace korvane::timestamps {
namespace {

// Where the first `count` (one or more) elements of FORMAT leave the input,
// or null.
const char* parsePrefix(const std::string& format, const std::vector<FormatElement>& elements,
                        std::size_t count, std::string& input, const tm& start, bool anyCase) {
    const CompiledFormat prefix(format, elements, count, false, 1, anyCase);
    tm t = start;
    ExtraFields extra;
    MeridiemCache cache;
    char* const line = &input[0];
    return prefix.run(line, line + input.size(), t, extra, cache);
}

} // namespace

Mismatch findMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                      std::string& input, const tm& start, bool anyCase) {
    // Invariant: the first `fits` elements fit and leave the input at `at`;
    // the first `fails` do not.
    std::size_t fits = 0;
    std::size_t fails = elements.size();
    const char* at = input.c_str();
    while (fails - fits > 1) {
        const std::size_t middle = fits + (fails - fits) / 2;
        if (const char* end = parsePrefix(format, elements, middle, input, start, anyCase)) {
            fits = middle;
            at = end;
        } else {
            fails = middle;
        }
    }
    return {fails - 1, static_cast<std::size_t>(at - input.c_str())};
}

} // namespace korvane::timestamps
