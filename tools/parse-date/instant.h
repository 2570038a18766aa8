// A point in time as parse-date prints and compares it: whole seconds since
// the epoch and the fraction %f read, digit for digit.
#ifndef PARSE_DATE_INSTANT_H
#define PARSE_DATE_INSTANT_H

#include <cstdint>

namespace parse_date {

struct Instant {
    long long seconds = 0;
    int fractionDigits = 0;     // 0 to 9
    std::uint32_t fraction = 0; // the digits' value

    // The fraction in nanoseconds: "05" is 50000000.
    std::uint32_t nanoseconds() const {
        std::uint32_t value = fraction;
        for (int digits = fractionDigits; digits < 9; ++digits) {
            value *= 10;
        }
        return value;
    }
};

inline bool operator<(const Instant& a, const Instant& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds() < b.nanoseconds();
}

} // namespace parse_date

#endif // PARSE_DATE_INSTANT_H
