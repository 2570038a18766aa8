// The conversions korvane-timestamps reads beside korvane-module-date's own
// (korvane/format_directives.h), as one table: the layer's format check and
// the compile-time check of korvane/checked_timestamp_format.h are both
// built from it. None takes an E or O modifier. C++17; nothing here is
// exported from the library.
#ifndef KORVANE_TIMESTAMP_DIRECTIVES_H
#define KORVANE_TIMESTAMP_DIRECTIVES_H

#include "korvane/format_directives.h"

namespace DateParser {
namespace detail {

// What a layer directive reads that the record has no field for.
enum LayerField : unsigned char {
    noLayerField = 0,
    offsetField = 1U << 0,   // %z, %Z
    fractionField = 1U << 1, // %f
    epochField = 1U << 2,    // %s, %Q
    isoYearField = 1U << 3,  // %G
    isoWeekField = 1U << 4,  // %V
};

struct TimestampDirectiveRow {
    char conversion;
    unsigned short stores; // the record's Field bits, as the library's rows give them
    unsigned char reads;   // LayerField bits
};

inline constexpr TimestampDirectiveRow timestampDirectiveRows[] = {
    // The ISO week date; %u is the weekday, Monday 1.
    {'G', noField, isoYearField},
    {'V', noField, isoWeekField},
    {'u', weekdayField, noLayerField},
    // An offset, "Z" or a sign and hh, hhmm, hh:mm, hhmmss or hh:mm:ss.
    {'z', noField, offsetField},
    // The digits of a fraction of a second, 1 to 9.
    {'f', noField, fractionField},
    // Seconds since the epoch: the whole date and time at once.
    {'s', dateFields | timeFields, epochField},
    // %Y-%m-%d.
    {'F', dateFields, noLayerField},
    // A zone's name: UTC, GMT or Z.
    {'Z', noField, offsetField},
    // Seconds, milliseconds, microseconds or nanoseconds since the epoch, by
    // the number of digits.
    {'Q', dateFields | timeFields, epochField},
    // A TAI64N label, "@" and 24 hexadecimal digits (daemontools, runit, s6):
    // 2^62 + 10 + the seconds since the epoch, then the nanoseconds.
    {'@', dateFields | timeFields, epochField},
};

// The row of one of the layer's conversions, or null.
constexpr const TimestampDirectiveRow* findTimestampDirective(char conversion) noexcept {
    for (const TimestampDirectiveRow& row : timestampDirectiveRows) {
        if (row.conversion == conversion) return &row;
    }
    return nullptr;
}

// A conversion of the layer that the library also had would be read two
// ways; the modifiers are no conversions at all.
constexpr bool layerConversionsAreNew() noexcept {
    for (const TimestampDirectiveRow& row : timestampDirectiveRows) {
        if (row.conversion == 'E' || row.conversion == 'O' ||
            findDirective(row.conversion) != nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(layerConversionsAreNew(), "a layer directive shadows one of the library's");

} // namespace detail
} // namespace DateParser

#endif // KORVANE_TIMESTAMP_DIRECTIVES_H
