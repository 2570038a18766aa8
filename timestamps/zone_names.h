// The zones %Z reads by name (US/Pacific, Europe/Paris): each loaded from the
// tz database the first time a text names it, and kept for the life of the
// process, so that a parse can point at it. Any thread may ask.
#ifndef KORVANE_TIMESTAMPS_ZONE_NAMES_H
#define KORVANE_TIMESTAMPS_ZONE_NAMES_H

#include <cstddef>
#include <string>

#include "time_zone.h"

namespace korvane::timestamps {

// The zone of the database named by `length` bytes at `name`, or null when
// the database has none of that name (or the build has no database).
const TimeZone* zoneNamed(const char* name, std::size_t length);

// The name a zone of zoneNamed's was loaded by; empty for any other zone.
std::string nameOfZone(const TimeZone* zone);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_ZONE_NAMES_H
