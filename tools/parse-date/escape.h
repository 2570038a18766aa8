// Quoting arbitrary bytes for the two places they are shown.
#ifndef PARSE_DATE_ESCAPE_H
#define PARSE_DATE_ESCAPE_H

#include <string>

namespace parse_date {

// Appends `bytes` as a JSON string, quotes included. Valid UTF-8 passes
// through; each byte that is not part of valid UTF-8 becomes \u00XX (the code
// point with the byte's value), so any input yields valid JSON.
void appendJsonString(std::string& out, const char* bytes, std::size_t length);

// Appends `bytes` in double quotes for a one-line message: quote, backslash,
// control bytes and bytes outside valid UTF-8 are escaped C-style.
void appendQuoted(std::string& out, const char* bytes, std::size_t length);

} // namespace parse_date

#endif // PARSE_DATE_ESCAPE_H
