// The byte classes the layer's readers and searches share: ASCII digits and
// letters, and white space as isspace says in the locale the caller runs in
// (the "C" locale in both front ends).
#ifndef KORVANE_TIMESTAMPS_CHARACTERS_H
#define KORVANE_TIMESTAMPS_CHARACTERS_H

#include <cctype>

namespace korvane::timestamps {

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_CHARACTERS_H
