// The readers of the layer's own directives. Each takes the text at `at`
// (NUL-terminated) and returns the position after what it read, or null.
#ifndef KORVANE_TIMESTAMPS_FIELD_READERS_H
#define KORVANE_TIMESTAMPS_FIELD_READERS_H

#include <cstdint>

#include "instant.h"

namespace korvane::timestamps {

// What the layer's directives read, beside the record.
struct ExtraFields {
    bool hasOffset = false;
    int offsetSeconds = 0;      // east of UTC, -86400 to 86400
    int fractionDigits = 0;     // 0: no fraction read
    std::uint32_t fraction = 0; // the digits' value: "050" is 50
    bool hasEpoch = false;
    bool epochNegative = false; // a minus was read: "-0" is below zero too
    long long epoch = 0;
};

// %z: "Z" (or "z", as RFC 3339 allows), or a sign and hh, hhmm or hh:mm, at
// most 24:00.
const char* readOffset(const char* at, ExtraFields& fields);

// %Z: "UTC", "GMT" or "Z", a whole word; any other abbreviation names no
// single offset (CST is three), so it is refused.
const char* readZoneName(const char* at, ExtraFields& fields);

// %f: one to nine digits.
const char* readFraction(const char* at, ExtraFields& fields);

// %s: an optional minus and digits, within the years 0-9999.
const char* readEpoch(const char* at, ExtraFields& fields);

// The same with at least `minDigits` digits.
const char* readEpochDigits(const char* at, ExtraFields& fields, int minDigits);

// %Q: an epoch in milliseconds (13 digits) or microseconds (16 digits), as
// Java and JSON logs write them: 2001-09-09 to 2286-11-20. The part below the
// second is the fraction.
const char* readSubsecondEpoch(const char* at, ExtraFields& fields);

// The instant %s read, with the fraction %f read: the fraction belongs to
// the number, so "-1.25" is -2 and .75, and "-0.75" is -1 and .25.
Instant epochInstant(const ExtraFields& fields);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FIELD_READERS_H
