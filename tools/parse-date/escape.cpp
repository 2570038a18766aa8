#include "escape.h"

namespace parse_date {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHexByte(std::string& out, unsigned char b) {
    out += hexDigits[b >> 4U];
    out += hexDigits[b & 0xFU];
}

// Length of the well-formed UTF-8 sequence at `s` (no overlongs, no
// surrogates, nothing above U+10FFFF), or 0 if there is none.
std::size_t utf8SequenceLength(const unsigned char* s, std::size_t available) {
    const unsigned char b = s[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || s[1] < low || s[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Quotes `bytes`: valid UTF-8 and printable ASCII pass through, quote and
// backslash get a backslash, \n \t \r their usual escapes, and every other
// byte `hexPrefix` and two hex digits.
void appendEscaped(std::string& out, const char* bytes, std::size_t length, const char* hexPrefix) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    out += '"';
    std::size_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        if (b >= 0x80) {
            const std::size_t n = utf8SequenceLength(s + i, length - i);
            if (n != 0) {
                out.append(bytes + i, n);
                i += n;
                continue;
            }
            out += hexPrefix;
            appendHexByte(out, b);
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b < 0x20 || b == 0x7F) {
            out += hexPrefix;
            appendHexByte(out, b);
        } else {
            out += static_cast<char>(b);
        }
        ++i;
    }
    out += '"';
}

} // namespace

void appendJsonString(std::string& out, const char* bytes, std::size_t length) {
    appendEscaped(out, bytes, length, "\\u00");
}

void appendQuoted(std::string& out, const char* bytes, std::size_t length) {
    appendEscaped(out, bytes, length, "\\x");
}

} // namespace parse_date
