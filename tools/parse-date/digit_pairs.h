// "00" to "99" in one table, each pair of digits where twice its value
// points: numbers written two digits a step.
#ifndef PARSE_DATE_DIGIT_PAIRS_H
#define PARSE_DATE_DIGIT_PAIRS_H

#include <cstddef>
#include <cstring>

namespace parse_date {

struct DigitPairs {
    char at[200];
};

constexpr DigitPairs makeDigitPairs() {
    DigitPairs table{};
    for (std::size_t v = 0; v < 100; ++v) {
        table.at[2 * v] = static_cast<char>('0' + v / 10);
        table.at[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return table;
}

inline constexpr DigitPairs digitPairTable = makeDigitPairs();

// The two digits of `value` (0-99) at `at`, and what follows them.
inline char* putDigitPair(char* at, int value) {
    std::memcpy(at, digitPairTable.at + 2 * static_cast<std::ptrdiff_t>(value), 2);
    return at + 2;
}

} // namespace parse_date

#endif // PARSE_DATE_DIGIT_PAIRS_H
