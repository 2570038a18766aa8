// Says where an input stops fitting FORMAT, for the failure message.
#ifndef PARSE_DATE_MISMATCH_MESSAGE_H
#define PARSE_DATE_MISMATCH_MESSAGE_H

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "timestamp_layer.h"

namespace parse_date {

// Bytes of FORMAT and of the input shown in a message, at most.
constexpr std::size_t quotedLimit = 40;

// For an input that the whole FORMAT does not fit, parsed from `start`: the
// element that failed and the input from there, as in `%d at "32"` or
// `expected "-" at "/03"`. The input's bytes are changed during the call and
// restored.
std::string explainMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                            std::string& input, const tm& start);

} // namespace parse_date

#endif // PARSE_DATE_MISMATCH_MESSAGE_H
