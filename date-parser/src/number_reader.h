// Bounded decimal field reader shared by every numeric directive.
#ifndef KORVANE_DATE_NUMBER_READER_H
#define KORVANE_DATE_NUMBER_READER_H

#include "compiler_hints.h"

namespace DateParser {
namespace detail {

// The byte's value as a digit, or something above 9 for any other byte.
constexpr unsigned digitValue(char c) noexcept {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// Each byte's value as a digit, and 100 for every other byte: more than any
// two-digit field allows, even with a first digit's tens added.
struct DigitValues {
    unsigned char of[256] = {};
};

constexpr DigitValues makeDigitValues() noexcept {
    DigitValues values;
    for (int b = 0; b < 256; ++b) {
        values.of[b] = static_cast<unsigned char>(b >= '0' && b <= '9' ? b - '0' : 100);
    }
    return values;
}

inline constexpr DigitValues digitValues = makeDigitValues();

constexpr int decimalDigits(int value) noexcept {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

constexpr int largestWithDigits(int digits) noexcept {
    int largest = 0;
    for (int i = 0; i < digits; ++i) {
        largest = largest * 10 + 9;
    }
    return largest;
}

// Takes the digit after the `Taken` already read, while the budget and the
// early stop allow. Written out per digit so that the budget and the
// "value * 10 > Highest" test fold at compile time at any optimisation level;
// the test is left out wherever no value of `Taken` digits could pass it.
template <int Highest, int Taken>
inline void readFurtherDigits(const char*& c, int& value) noexcept {
    if constexpr (Taken < decimalDigits(Highest)) {
        if constexpr (largestWithDigits(Taken) * 10 > Highest) {
            if (value * 10 > Highest) {
                return;
            }
        }
        const unsigned digit = digitValue(*c);
        if (expectFalse(digit > 9)) {
            return;
        }
        value = value * 10 + static_cast<int>(digit);
        ++c;
        readFurtherDigits<Highest, Taken + 1>(c, value);
    }
}

// The end of the digits read and their value; `end` is null when the value is
// out of range or there is no digit.
struct NumberRead {
    const char* end;
    int value;
};

template <int Lowest, int Highest> inline NumberRead readDigitByDigit(const char* c) noexcept {
    const unsigned digit = digitValue(c[0]);
    if (digit > 9) {
        return {nullptr, 0};
    }
    int value = static_cast<int>(digit);
    ++c;
    readFurtherDigits<Highest, 1>(c, value);
    if (value < Lowest || value > Highest) {
        return {nullptr, 0};
    }
    return {c, value};
}

// Kept out of line so that the common two-digit read stays a straight path.
template <int Lowest, int Highest>
KORVANE_DATE_COLD NumberRead readDigitByDigitRarely(const char* c) noexcept {
    return readDigitByDigit<Lowest, Highest>(c);
}

// Reads digits at `cursor` into `destination` if the value lands in
// [Lowest, Highest]. The range also caps the width: at most as many digits as
// `Highest` has (leading zeros count), and no digit is taken once appending
// one would exceed `Highest`, so "%Y%m%d" splits "20210307" by width alone.
// The bounds are template arguments, as every directive has them fixed, so
// the digit budget and the early stop fold at compile time. On failure
// neither the cursor nor the destination moves.
//
// `digits` is digitValues; the parser passes a copy that sits beside its
// other tables, so that one base address serves them all.
template <int Lowest, int Highest>
inline bool readNumberField(const char*& cursor, int& destination,
                            const DigitValues& digits = digitValues) noexcept {
    // Bounds below 10'000: value * 10 cannot overflow.
    static_assert(0 <= Lowest && Lowest <= Highest && Highest <= 9999,
                  "value * 10 must stay far from overflow");
    NumberRead read{};
    if constexpr (decimalDigits(Highest) == 2) {
        // Two digits whose value is in range are always what the rule reads:
        // such a value is at most Highest, so the first digit times ten is too,
        // and the rule goes on to the second. Everything else (one digit, or
        // two out of range) is read digit by digit.
        const char* c = cursor;
        const unsigned first = digits.of[static_cast<unsigned char>(c[0])];
        if (expectTrue(first <= 9)) {
            // c[0] is a digit, not the end. A second byte that is no digit
            // puts `both` out of range.
            const unsigned both = first * 10 + digits.of[static_cast<unsigned char>(c[1])];
            if (expectTrue(both - unsigned{Lowest} <= unsigned{Highest - Lowest})) {
                cursor = c + 2;
                destination = static_cast<int>(both);
                return true;
            }
        }
        read = readDigitByDigitRarely<Lowest, Highest>(cursor);
    } else if constexpr (Lowest == 0 && Highest == 9999) {
        // Four digits are always what the rule reads for 0-9999. Each byte is
        // read only once the one before it was a digit, so never past the
        // end; anything shorter is read digit by digit, out of the way.
        const char* c = cursor;
        const unsigned d0 = digits.of[static_cast<unsigned char>(c[0])];
        if (expectTrue(d0 <= 9)) {
            const unsigned d1 = digits.of[static_cast<unsigned char>(c[1])];
            if (expectTrue(d1 <= 9)) {
                const unsigned d2 = digits.of[static_cast<unsigned char>(c[2])];
                if (expectTrue(d2 <= 9)) {
                    const unsigned d3 = digits.of[static_cast<unsigned char>(c[3])];
                    if (expectTrue(d3 <= 9)) {
                        cursor = c + 4;
                        destination = static_cast<int>(((d0 * 10 + d1) * 10 + d2) * 10 + d3);
                        return true;
                    }
                }
            }
        }
        read = readDigitByDigitRarely<Lowest, Highest>(cursor);
    } else {
        read = readDigitByDigit<Lowest, Highest>(cursor);
    }
    if (read.end == nullptr) {
        return false;
    }
    cursor = read.end;
    destination = read.value;
    return true;
}

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_NUMBER_READER_H
