#include "zone_placement.h"

#include "calendar.h"

namespace parse_date {

Instant ZonePlacement::place(const tm& t, const ToolFields& tool, int& offset,
                             std::string& problem) {
    Instant instant;
    instant.fractionDigits = tool.fractionDigits;
    instant.fraction = tool.fraction;
    offset = 0;
    if (tool.hasEpoch) {
        instant.seconds = tool.epoch;
        return instant;
    }
    const long long local = epochSeconds(t);
    if (tool.hasOffset) {
        offset = tool.offsetSeconds;
        instant.seconds = local - offset;
        return instant;
    }
    if (zone_.isUtc()) {
        instant.seconds = local;
        return instant;
    }
    long long candidates[2] = {local, local};
    const TimeZone::Local kind = zone_.instantsOf(local, candidates);
    if (kind == TimeZone::Local::unknown) {
        problem = "is outside the dates the zone database covers";
        return instant;
    }
    if (kind != TimeZone::Local::unique) {
        if (ambiguous_ == Options::Ambiguous::error) {
            problem = kind == TimeZone::Local::skipped
                          ? "is no local time: a clock change skips it (--ambiguous=earlier or "
                            "later takes one of the times it could mean)"
                          : "is ambiguous: a clock change repeats it (--ambiguous=earlier or "
                            "later takes one)";
            return instant;
        }
        candidates[0] = candidates[ambiguous_ == Options::Ambiguous::earlier ? 0 : 1];
    }
    instant.seconds = candidates[0];
    offset = static_cast<int>(local - instant.seconds);
    return instant;
}

tm ZonePlacement::fieldsIn(const Instant& instant, int& offset, std::string* abbreviation) {
    offset = 0;
    if (!toZone_.offsetAt(instant.seconds, offset, abbreviation)) {
        offset = 0; // out of the database's range: shown in UTC
        if (abbreviation != nullptr) *abbreviation = "UTC";
    }
    return recordOf(instant.seconds + offset);
}

} // namespace parse_date
