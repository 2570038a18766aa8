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
        static constexpr std::uint32_t scale[10] = {
            1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
        return fraction * scale[fractionDigits];
    }
};

// Earlier or later in time, whatever offset each was read with.
inline bool operator<(const Instant& a, const Instant& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds() < b.nanoseconds();
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_INSTANT_H
