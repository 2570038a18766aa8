// Letters brought to the case the library's names are written in, so that a
// text written in another case ("07-MAR-2021", "december", "pm") can be read
// again: each run of ASCII letters becomes "Title" case, except the words
// written in capitals ("AM", "PM", "UTC", "GMT"). The length never changes,
// so a position in the folded text is the same position in the original.
#ifndef KORVANE_TIMESTAMPS_CASE_FOLD_H
#define KORVANE_TIMESTAMPS_CASE_FOLD_H

#include <cstddef>
#include <string>
#include <vector>

#include "format_check.h"

namespace korvane::timestamps {

// Folds [begin, end) in place; whether any byte changed (when none did, a
// second reading would fail as the first did).
bool foldCase(char* begin, char* end);

// FORMAT with the letters of its literals folded the same way, so that a
// literal "T" or "h" meets the folded text; directives are left as they are.
std::string foldFormatCase(const std::string& format, const std::vector<FormatElement>& elements);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_CASE_FOLD_H
