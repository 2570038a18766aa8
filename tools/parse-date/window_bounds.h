// --since and --until: ISO 8601 times read with the tool's own format
// machinery, in --zone when they carry no offset.
#ifndef PARSE_DATE_WINDOW_BOUNDS_H
#define PARSE_DATE_WINDOW_BOUNDS_H

#include <string>

#include "line_processor.h"
#include "options.h"
#include "zone_placement.h"

namespace parse_date {

// False, with `error` for a usage message, when a bound is no ISO 8601
// time or names a local time --zone cannot place.
bool readWindow(const Options& options, ZonePlacement& zones, Window& window, std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_WINDOW_BOUNDS_H
