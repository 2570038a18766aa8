/*
 * Settles the instant of a parsed record by taking the first evidence it has, in a fixed order: an
 * epoch value, a numeric offset, a zone abbreviation, a zone the record names, and last the
 * configured zone. Local time is handled as seconds counted as if it were UTC, so an instant is
 * that count minus an offset, and showing an instant adds the offset back. place() reports failure
 * through `problem` alone and never clears it, so callers pass it empty and test it before using
 * the instant. place() also rewrites the remembered day start, so one object cannot serve two
 * threads at once.
 */
#include "zone_placement.h"

namespace parse_date {
namespace {

// What a cursor over no named zone points at; never used to place.
const TimeZone utc;

// The sizes must agree first, so a prefix such as CES does not pass for CEST; case counts.
bool sameWord(const std::string& abbreviation, const ExtraFields& extra) {
    return abbreviation.size() == extra.zoneNameLength &&
           abbreviation.compare(0, abbreviation.size(), extra.zoneName, extra.zoneNameLength) == 0;
}

} // namespace

bool ZonePlacement::placeByAbbreviation(long long local, const ExtraFields& extra,
                                        Instant& instant, int& offset, std::string& problem) {
    // The abbreviation says which of a repeated hour's two instants the time
    // is, and that a skipped one is none.
    std::string abbreviation;
    std::string found;
    // In Europe/Paris a repeated 02:30 is tried as local - 7200 (CEST), then as local - 3600
    // (CET); the word CET rejects the first and takes the second.
    const PlacedTime candidates[] = {
        placeLocal(zone_, local, instant.nanoseconds(), LocalRule::earlier, LocalRule::refuse),
        placeLocal(zone_, local, instant.nanoseconds(), LocalRule::later, LocalRule::refuse)};
    for (const PlacedTime& placed : candidates) {
        if (placed.outcome != PlacedTime::Outcome::placed) continue;
        int seconds = 0;
        if (!zone_.offsetAt(placed.seconds, seconds, &abbreviation)) continue;
        if (!sameWord(abbreviation, extra)) {
            // Kept for the message only: the first abbreviation that did not match.
            if (found.empty()) found = abbreviation;
            continue;
        }
        instant.seconds = placed.seconds;
        offset = static_cast<int>(local - instant.seconds);
        instant.offsetSeconds = offset;
        return true;
    }
    const std::string word(extra.zoneName, extra.zoneNameLength);
    problem = found.empty() ? "has the zone's abbreviation " + word +
                                  ", and no time of --zone's is this one"
                            : "has the zone's abbreviation " + word +
                                  ", which --zone's is not at that time (it is " + found + ")";
    return false;
}

Instant ZonePlacement::place(const tm& t, const ExtraFields& extra, int& offset,
                             std::string& problem) {
    Instant instant;
    instant.fractionDigits = extra.fractionDigits;
    instant.fraction = extra.fraction;
    offset = 0;
    if (extra.hasEpoch) {
        // The epoch names the instant; an offset read beside it is reported.
        instant = korvane::timestamps::epochInstant(extra);
        offset = extra.hasOffset ? extra.offsetSeconds : 0;
        return instant;
    }
    // Lines of a log mostly share their date with the line before.
    if (t.tm_mday != day_ || t.tm_mon != month_ || t.tm_year != year_) {
        // The key is the date alone, so the remembered start stays right whichever zone or offset
        // the line carries.
        day_ = t.tm_mday;
        month_ = t.tm_mon;
        year_ = t.tm_year;
        // tm counts years from 1900 and months from 0: 2024-03-01 arrives as 124 and 2, is day
        // 19783, and starts at 1709251200.
        dayStart_ = korvane::timestamps::daysSinceEpoch(1900LL + year_, month_ + 1, day_) * 86400;
    }
    // Plain arithmetic, so a tm_sec of 60 runs into the next minute.
    const long long local =
        dayStart_ + static_cast<long long>(t.tm_hour) * 3600 + t.tm_min * 60LL + t.tm_sec;
    if (extra.hasOffset) {
        offset = extra.offsetSeconds;
        instant.seconds = local - offset;
        instant.offsetSeconds = offset;
        if (extra.offsetMicroseconds != 0) {
            // An offset with a fraction of a second: the instant's fraction
            // moves by it, kept to the nanosecond.
            long long nanoseconds =
                static_cast<long long>(instant.nanoseconds()) - 1000LL * extra.offsetMicroseconds;
            // A fraction of .2 s less 500000 microseconds is -300000000 ns: the carry of -1 takes
            // a second off and leaves 700000000. One carry is enough only while the offset's own
            // fraction is under a second.
            const long long carry = nanoseconds < 0 ? -1 : nanoseconds >= 1000000000 ? 1 : 0;
            instant.seconds += carry;
            instant.fraction = static_cast<std::uint32_t>(nanoseconds - carry * 1000000000);
            // The fraction now counts nanoseconds, so its digits must say nine whatever the text
            // had.
            instant.fractionDigits = 9;
        }
        return instant;
    }
    if (extra.abbreviation) {
        // The result can be dropped because a failure has already filled `problem`.
        placeByAbbreviation(local, extra, instant, offset, problem);
        return instant;
    }
    if (extra.zone == nullptr && zone_.zone().isUtc()) {
        instant.seconds = local;
        return instant;
    }
    // A zone the line names (%Z) wins over --zone, as an offset it has does.
    ZoneCursor named(extra.zone != nullptr ? *extra.zone : utc);
    ZoneCursor& zone = extra.zone != nullptr ? named : zone_;
    if (zone.zone().isUtc()) {
        instant.seconds = local;
        return instant;
    }
    const LocalRule rule = ambiguous_ == Options::Ambiguous::earlier ? LocalRule::earlier
                           : ambiguous_ == Options::Ambiguous::later ? LocalRule::later
                                                                     : LocalRule::refuse;
    // One --ambiguous setting governs both repeated and skipped times, hence the same rule twice.
    const PlacedTime placed = placeLocal(zone, local, instant.nanoseconds(), rule, rule);
    switch (placed.outcome) {
    case PlacedTime::Outcome::placed:
    case PlacedTime::Outcome::notATime:
        break;
    case PlacedTime::Outcome::unknown:
        // This return and the two below leave `offset` at 0 and the seconds unplaced.
        problem = "is outside the dates the zone database covers";
        return instant;
    case PlacedTime::Outcome::skipped:
        problem = "is no local time: a clock change skips it (--ambiguous=earlier or later takes "
                  "one of the times it could mean)";
        return instant;
    case PlacedTime::Outcome::repeated:
        problem =
            "is ambiguous: a clock change repeats it (--ambiguous=earlier or later takes one)";
        return instant;
    }
    instant.seconds = placed.seconds;
    offset = static_cast<int>(local - instant.seconds);
    instant.offsetSeconds = offset;
    return instant;
}

// Asks for both readings whatever --ambiguous says. The results get seconds and fraction only;
// their offsetSeconds stay as the caller passed them.
bool ZonePlacement::bothInstants(const tm& t, const ExtraFields& extra, Instant& earlier,
                                 Instant& later) {
    // An abbreviation that no instant of the zone has decides no window.
    if (extra.hasEpoch || extra.hasOffset || extra.abbreviation) return false;
    const long long local = epochSeconds(t);
    ZoneCursor named(extra.zone != nullptr ? *extra.zone : utc);
    ZoneCursor& zone = extra.zone != nullptr ? named : zone_;
    // For 02:30 skipped in Europe/Paris, the earlier reading uses 7200 (00:30 UTC) and the later
    // 3600 (01:30 UTC).
    const PlacedTime first = placeLocal(zone, local, 0, LocalRule::earlier, LocalRule::earlier);
    const PlacedTime second = placeLocal(zone, local, 0, LocalRule::later, LocalRule::later);
    if (first.outcome != PlacedTime::Outcome::placed ||
        second.outcome != PlacedTime::Outcome::placed) {
        return false;
    }
    earlier.fractionDigits = later.fractionDigits = extra.fractionDigits;
    earlier.fraction = later.fraction = extra.fraction;
    earlier.seconds = first.seconds;
    later.seconds = second.seconds;
    return true;
}

tm ZonePlacement::localFields(long long instant) {
    int offset = 0;
    // An instant the zone cannot answer for is shown in UTC.
    if (!zone_.offsetAt(instant, offset)) offset = 0;
    return recordOf(instant + offset);
}

tm ZonePlacement::fieldsIn(const Instant& instant, int& offset, std::string* abbreviation) {
    offset = 0;
    if (!toZone_.offsetAt(instant.seconds, offset, abbreviation)) {
        offset = 0; // out of the database's range: shown in UTC
        if (abbreviation != nullptr) *abbreviation = "UTC";
    }
    // Shifting the count first lets recordOf() split it as if it were UTC: instant 0 at offset
    // 3600 reads 01:00.
    return recordOf(instant.seconds + offset);
}

} // namespace parse_date
