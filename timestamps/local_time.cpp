/*
 * Turns a local clock reading into one instant. The zone's lookup tells whether the reading is
 * unique, repeated or skipped, and only the last two consult the caller's rules. A refused reading
 * returns the kind of problem as its outcome, with seconds left at 0.
 */
#include "local_time.h"

namespace korvane::timestamps {

PlacedTime placeLocal(ZoneCursor& zone, long long local, std::uint32_t nanoseconds,
                      LocalRule repeated, LocalRule skipped) {
    PlacedTime placed;
    const LocalLookup found = zone.lookup(local);
    placed.nanoseconds = nanoseconds;
    switch (found.kind) {
    case LocalLookup::Kind::unknown:
        placed.outcome = PlacedTime::Outcome::unknown;
        return placed;
    case LocalLookup::Kind::unique:
        placed.outcome = PlacedTime::Outcome::placed;
        placed.seconds = found.earlier;
        return placed;
    case LocalLookup::Kind::repeated:
    case LocalLookup::Kind::skipped:
        break;
    }
    const bool isSkipped = found.kind == LocalLookup::Kind::skipped;
    const LocalRule rule = isSkipped ? skipped : repeated;
    placed.outcome = PlacedTime::Outcome::placed;
    // In a gap from 02:00 to 03:00 between offsets +1h and +2h, 02:30 has the candidates 00:30 and
    // 01:30 UTC, which read back as 01:30 and 03:30 local.
    switch (rule) {
    case LocalRule::earlier:
        placed.seconds = found.earlier;
        return placed;
    case LocalRule::later:
        placed.seconds = found.later;
        return placed;
    case LocalRule::shiftForward:
        if (!isSkipped) break;
        placed.seconds = found.transition;
        placed.nanoseconds = 0;
        return placed;
    case LocalRule::shiftBackward:
        if (!isSkipped) break;
        placed.seconds = found.transition - 1;
        placed.nanoseconds = 999999999;
        return placed;
    case LocalRule::notATime:
        placed.outcome = PlacedTime::Outcome::notATime;
        return placed;
    case LocalRule::refuse:
        break;
    }
    // Reached by refuse, and by both shifts on a repeated time, which has no gap to leave;
    // replaces the outcome set before the switch.
    placed.outcome = isSkipped ? PlacedTime::Outcome::skipped : PlacedTime::Outcome::repeated;
    return placed;
}

} // namespace korvane::timestamps
