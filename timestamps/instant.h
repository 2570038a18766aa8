// A point in time as the front ends print and compare it: whole seconds since
// the epoch, the fraction %f read, digit for digit, and the offset from UTC
// the text was read or placed with.
#ifndef KORVANE_TIMESTAMPS_INSTANT_H
#define KORVANE_TIMESTAMPS_INSTANT_H

#include <cstdint>

namespace korvane::timestamps {

struct Instant {
    long long seconds = 0;
    int fractionDigits = 0;     // 0 to 9
    std::uint32_t fraction = 0; // the digits' value
    int offsetSeconds = 0;      // east of UTC; 0 for UTC and for %s

    // The fraction in nanoseconds: "05" is 50000000.
    std::uint32_t nanoseconds() const {
        std::uint32_t value = fraction;
        for (int digits = fractionDigits; digits < 9; ++digits) {
            value *= 10;
        }
        return value;
    }
};

// Earlier or later in time, whatever offset each was read with.
inline bool operator<(const Instant& a, const Instant& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds() < b.nanoseconds();
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_INSTANT_H
