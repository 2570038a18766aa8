// A local time of a zone placed in time, with the caller's choice for the
// times a clock change repeats or skips.
#ifndef KORVANE_TIMESTAMPS_LOCAL_TIME_H
#define KORVANE_TIMESTAMPS_LOCAL_TIME_H

#include <cstdint>

#include "time_zone.h"

namespace korvane::timestamps {

// What to do with a local time that is not one instant.
enum class LocalRule {
    refuse,       // a problem for the caller to report
    notATime,     // no instant, and no problem: a missing value
    earlier,      // the earlier of the two instants it could mean
    later,        // the later one
    shiftForward, // skipped only: the instant of the change
    shiftBackward // skipped only: the last nanosecond before the change
};

struct PlacedTime {
    enum class Outcome { placed, notATime, repeated, skipped, unknown };
    Outcome outcome = Outcome::unknown;
    long long seconds = 0; // since the epoch, when placed
    std::uint32_t nanoseconds = 0;
};

// `local` as seconds since the epoch as if local time were UTC, with its
// fraction; `repeated` applies where a change repeats the time, `skipped`
// where one skips it (shiftForward and shiftBackward act as refuse for a
// repeated time).
PlacedTime placeLocal(ZoneCursor& zone, long long local, std::uint32_t nanoseconds,
                      LocalRule repeated, LocalRule skipped);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_LOCAL_TIME_H
