// Bounded decimal field reader shared by every numeric directive.
#ifndef KORVANE_DATE_NUMBER_READER_H
#define KORVANE_DATE_NUMBER_READER_H

namespace DateParser {
namespace detail {

constexpr bool isAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads digits at `cursor` into `destination` if the value lands in
// [lowest, highest]. The range also caps the width: at most as many digits as
// `highest` has (leading zeros count), and no digit is taken once appending one
// would exceed `highest`, so "%Y%m%d" splits "20210307" by width alone.
// On failure `destination` is untouched but `cursor` may have moved; callers
// abandon the parse then. Bounds used here stay below 10'000, so value * 10
// cannot overflow. Inline so that constant bounds fold at each call site.
inline bool readNumberField(const char*& cursor, int& destination, int lowest,
                            int highest) noexcept {
    const char* c = cursor;
    if (!isAsciiDigit(*c)) {
        return false;
    }
    int value = 0;
    int budget = highest;
    do {
        value = value * 10 + (*c - '0');
        ++c;
        budget /= 10;
    } while (value * 10 <= highest && budget != 0 && isAsciiDigit(*c));
    cursor = c;
    if (value < lowest || value > highest) {
        return false;
    }
    destination = value;
    return true;
}

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_NUMBER_READER_H
