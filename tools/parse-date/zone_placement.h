// Turns a parsed record into the instant it names: by %s, by the offset %z
// read, or as a local time of --zone; and an instant into the fields and
// offset it shows in --to-zone.
#ifndef PARSE_DATE_ZONE_PLACEMENT_H
#define PARSE_DATE_ZONE_PLACEMENT_H

#include <ctime>
#include <string>

#include "compiled_format.h"
#include "instant.h"
#include "options.h"
#include "time_zone.h"

namespace parse_date {

class ZonePlacement {
  public:
    // `zone` and `toZone` have been opened.
    ZonePlacement(TimeZone& zone, TimeZone& toZone, Options::Ambiguous ambiguous)
        : zone_(zone), toZone_(toZone), ambiguous_(ambiguous) {}

    // The instant; empty `problem` unless --zone cannot place the local
    // time (skipped or repeated by a clock change, with --ambiguous=error).
    // `offset` is the one applied, for JSON.
    Instant place(const tm& t, const ToolFields& tool, int& offset, std::string& problem);

    // The fields of `instant` in --to-zone, and its offset there.
    tm fieldsIn(const Instant& instant, int& offset, std::string* abbreviation);

    bool printsUtc() const { return toZone_.isUtc(); }

  private:
    TimeZone& zone_;
    TimeZone& toZone_;
    Options::Ambiguous ambiguous_;
};

} // namespace parse_date

#endif // PARSE_DATE_ZONE_PLACEMENT_H
