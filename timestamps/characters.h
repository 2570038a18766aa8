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

// Whether a boundary between `before` and `after` would split a number or a
// word: "12021-03-07" holds no date at offset 1, and "14:05:091" no time.
// Inline: a search asks it at every byte a match may start at.
inline bool splitsRun(char before, char after) {
    return (isDigit(before) && isDigit(after)) || (isLetter(before) && isLetter(after));
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_CHARACTERS_H
