// Says where an input stops fitting FORMAT, for the failure message.
#ifndef PARSE_DATE_MISMATCH_H
#define PARSE_DATE_MISMATCH_H

#include <ctime>
#include <string>
#include <vector>

#include "format_elements.h"

namespace parse_date {

// Bytes of FORMAT and of the input shown in a message, at most.
constexpr std::size_t quotedLimit = 40;

// For an input that the whole FORMAT does not fit, parsed from `start`: the
// element that failed and the input from there, as in `%d at "32"` or
// `expected "-" at "/03"`. A walk that fits a prefix of the elements also
// fits every shorter one, so the element is found by bisection: a few parses,
// however long FORMAT is.
// The input's bytes are changed during the call and restored.
std::string explainMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                            std::string& input, const tm& start);

} // namespace parse_date

#endif // PARSE_DATE_MISMATCH_H
