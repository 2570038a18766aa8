// One run over what parse-date was given: the INPUT arguments, the -f files
// in order, or standard input.
#ifndef PARSE_DATE_INPUT_RUN_H
#define PARSE_DATE_INPUT_RUN_H

#include "format_elements.h"
#include "options.h"

namespace parse_date {

// The exit status: 0 all parsed, 1 some failed, 3 a file unread, output
// unwritten or memory short.
int runInputs(const Options& options, const ParsedFormat& format);

} // namespace parse_date

#endif // PARSE_DATE_INPUT_RUN_H
