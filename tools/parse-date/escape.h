// Quoting arbitrary bytes for the two places they are shown.
#ifndef PARSE_DATE_ESCAPE_H
#define PARSE_DATE_ESCAPE_H

#include <cstddef>
#include <string>

namespace parse_date {

// Appends `bytes` in double quotes for a one-line message that is safe on a
// terminal or in a log: printable ASCII passes, quote and backslash get a
// backslash, and every other byte (controls, DEL, all of 0x80-0xFF) is \xNN.
// Past `limit` bytes the rest is left out and "..." follows the quotes.
void appendQuoted(std::string& out, const char* bytes, std::size_t length,
                  std::size_t limit = static_cast<std::size_t>(-1));

// True when `bytes` are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(const char* bytes, std::size_t length);

// Appends valid UTF-8 `bytes` as a JSON string, quotes included: the text
// itself, with quote, backslash and control characters escaped.
void appendJsonString(std::string& out, const char* bytes, std::size_t length);

// Appends `bytes` as lowercase hexadecimal, two digits a byte, in quotes.
void appendJsonHex(std::string& out, const char* bytes, std::size_t length);

} // namespace parse_date

#endif // PARSE_DATE_ESCAPE_H
