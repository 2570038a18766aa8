// A record's instant as two numbers that compare at once, as --merge and
// --follow order records by it.
#ifndef PARSE_DATE_RECORD_KEY_H
#define PARSE_DATE_RECORD_KEY_H

#include <cstdint>

#include "timestamp_layer.h"

namespace parse_date {

struct RecordKey {
    long long seconds = 0;
    std::uint32_t nanoseconds = 0;

    bool operator<(const RecordKey& other) const {
        return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
    }
};

inline RecordKey keyOf(const Instant& instant) {
    return {instant.seconds, instant.nanoseconds()};
}

} // namespace parse_date

#endif // PARSE_DATE_RECORD_KEY_H
