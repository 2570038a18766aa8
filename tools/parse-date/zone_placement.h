// Turns a parsed record into the instant it names: by %s, by the offset %z
// read, or as a local time of --zone; and an instant into the fields and
// offset it shows in --to-zone.
#ifndef PARSE_DATE_ZONE_PLACEMENT_H
#define PARSE_DATE_ZONE_PLACEMENT_H

#include <ctime>
#include <string>

#include "options.h"
#include "timestamp_layer.h"

namespace parse_date {

class ZonePlacement {
  public:
    // The zones outlive the placement.
    ZonePlacement(const TimeZone& zone, const TimeZone& toZone, Options::Ambiguous ambiguous)
        : zone_(zone), toZone_(toZone), ambiguous_(ambiguous) {}

    // The instant; empty `problem` unless --zone cannot place the local
    // time (skipped or repeated by a clock change, with --ambiguous=error).
    // `offset` is the one applied, for JSON.
    Instant place(const tm& t, const ExtraFields& extra, int& offset, std::string& problem);

    // For a local time that place() could not place: the two instants it
    // could mean (for a skipped time, read with the offsets after and before
    // the change); false when there are none.
    bool bothInstants(const tm& t, const ExtraFields& extra, Instant& earlier, Instant& later);

    // The fields of `instant` as local time of --zone.
    tm localFields(long long instant);

    // The fields of `instant` in --to-zone, and its offset there.
    tm fieldsIn(const Instant& instant, int& offset, std::string* abbreviation);

    bool printsUtc() const { return toZone_.zone().isUtc(); }

    // The offset of --zone over all of the local day `day` (days since
    // 1970-01-01), by which place() places every time of it; false where
    // place() must be asked.
    bool offsetOfLocalDay(long long day, int& offset) const {
        return zone_.offsetOfLocalDay(day, offset);
    }

    // The offset of --to-zone over all of the UTC day `day`, and its
    // abbreviation when asked, as fieldsIn() gives them; false where
    // fieldsIn() must be asked.
    bool offsetOfShownDay(long long day, int& offset, const std::string** abbreviation) const {
        if (abbreviation != nullptr && printsUtc()) {
            offset = 0;
            *abbreviation = &utcName_;
            return true;
        }
        return toZone_.offsetOfInstantDay(day, offset, abbreviation);
    }

  private:
    // A local time whose zone's abbreviation %Z read: placed by the instant
    // of --zone's that has it, or false with `problem`.
    bool placeByAbbreviation(long long local, const ExtraFields& extra, Instant& instant,
                             int& offset, std::string& problem);

    ZoneCursor zone_;
    ZoneCursor toZone_;
    Options::Ambiguous ambiguous_;
    // The date of the last time placed (day -1: none yet), and its start.
    int day_ = -1;
    int month_ = 0;
    int year_ = 0;
    long long dayStart_ = 0;
    const std::string utcName_ = "UTC";
};

} // namespace parse_date

#endif // PARSE_DATE_ZONE_PLACEMENT_H
