/*
 * Turns arbitrary bytes into quoted text, appending to the caller's string and keeping what it
 * already holds. appendJsonString does not check its input, so isValidUtf8 has to have passed the
 * bytes first; appendJsonHex takes any bytes.
 */
#include "escape.h"

namespace parse_date {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHexByte(std::string& out, unsigned char b) {
    out += hexDigits[b >> 4U];
    out += hexDigits[b & 0xFU];
}

// Length of the well-formed UTF-8 sequence at `s`, or 0 if there is none.
std::size_t utf8SequenceLength(const unsigned char* s, std::size_t available) {
    // Reads s[0] unconditionally, so `available` must be at least 1; the loop in isValidUtf8
    // ensures it.
    const unsigned char b = s[0];
    if (b < 0x80) return 1;
    std::size_t length = 0;
    // These bound the second byte only. Some lead bytes narrow them: E0 80 80 would be an overlong
    // NUL, and ED A0 80 the surrogate U+D800.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong ASCII, so they fall through to 0, as do stray
    // continuation bytes.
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
    // The length test must come first: it keeps s[1] and the loop below within the input when a
    // sequence is cut off.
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

} // namespace

void appendQuoted(std::string& out, const char* bytes, std::size_t length, std::size_t limit) {
    // The limit counts input bytes, not output: a newline uses one of it but appends four
    // characters.
    const std::size_t shown = length < limit ? length : limit;
    out += '"';
    for (std::size_t i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            appendHexByte(out, b);
        }
    }
    out += '"';
    if (shown < length) {
        out += "...";
    }
}

bool isValidUtf8(const char* bytes, std::size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length) {
        const std::size_t n = utf8SequenceLength(s + i, length - i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void appendJsonString(std::string& out, const char* bytes, std::size_t length) {
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\u00";
            appendHexByte(out, b);
        } else {
            out += static_cast<char>(b);
        }
    }
    out += '"';
}

void appendJsonHex(std::string& out, const char* bytes, std::size_t length) {
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
        appendHexByte(out, static_cast<unsigned char>(bytes[i]));
    }
    out += '"';
}

} // namespace parse_date
