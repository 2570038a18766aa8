// korvane_ts_parse's quick reading: a whole ISO 8601 text read where it
// lies, in the header so that the C call and a benchmark of the same work
// inside the layer run one body.
#ifndef KORVANE_TIMESTAMPS_API_QUICK_PARSE_H
#define KORVANE_TIMESTAMPS_API_QUICK_PARSE_H

#include <korvane/timestamps.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "calendar.h"
#include "compiler_hints.h"
#include "text_parse.h"

namespace korvane::timestamps::api {

// The record's fields as the result gives them.
inline void civilFields(const tm& t, korvane_ts_result& result) {
    result.year = t.tm_year + 1900;
    result.month = t.tm_mon + 1;
    result.day = t.tm_mday;
    result.hour = t.tm_hour;
    result.minute = t.tm_min;
    result.second = t.tm_sec;
}

// The usual call, a whole ISO 8601 text in UTC or at its own offset, read
// where it lies: no copy, no terminator, no reason to build. False where
// the layer's own parse must decide, with `result` left to it.
KORVANE_TIMESTAMPS_INLINE bool readQuickly(const CheckedFormat& checked, const TimeZone* zone,
                                           const char* text, std::size_t length,
                                           korvane_ts_result& result) {
    const CompiledFormat& whole = checked.whole;
    if (!whole.readsIsoWithin() || checked.dateRule != DateRule::asRead || text == nullptr) {
        return false;
    }
    tm t;
    ExtraFields extra;
    std::int64_t out = 0;
    long long days = 0;
    long long seconds = 0;
    std::uint32_t nanoseconds = 0;
    long long newYear = 0;
    if (whole.readIsoWithin(text, text + length, t, extra) != text + length ||
        (zone != nullptr && !extra.hasOffset) ||
        !isoRecordValue(t, extra, out, days, seconds, nanoseconds) ||
        !daysOfDate(t.tm_year + 1900, 1, 1, newYear)) {
        return false;
    }
    // Every field, as fillFields and placeParsed would set it.
    result.nanoseconds = out;
    result.seconds = seconds;
    result.subsecond = nanoseconds;
    result.offset = extra.hasOffset ? extra.offsetSeconds : 0;
    result.has_offset = extra.hasOffset ? 1 : 0;
    civilFields(t, result);
    // 1970-01-01 was a Thursday; the years 1-9999 are within 7,000,000 days of it.
    result.weekday = static_cast<std::int32_t>(static_cast<std::uint32_t>(days + 7000004) % 7);
    result.yearday = static_cast<std::int32_t>(days - newYear + 1);
    result.fraction = extra.fraction;
    result.fraction_digits = extra.fractionDigits;
    result.begin = 0;
    result.end = length;
    result.zone_name_begin = 0;
    result.zone_name_length = 0;
    return true;
}

} // namespace korvane::timestamps::api

#endif // KORVANE_TIMESTAMPS_API_QUICK_PARSE_H
