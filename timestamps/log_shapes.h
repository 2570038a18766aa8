// The timestamp shapes common logs and data carry, for finding a FORMAT
// that is not given (parse-date's --detect and -F auto, korvane_date without
// a format): a row a shape, in the order detection prefers them when they
// read the same text. Data only. Between rows, the row that reads the most
// of each line wins (an offset or a zone's word after a space belongs to
// the timestamp), then the row that reads the most lines; rows that read a
// text's day and month swapped are told apart by a value over 12, or else
// by the caller's word (day first or not).
#ifndef KORVANE_TIMESTAMPS_LOG_SHAPES_H
#define KORVANE_TIMESTAMPS_LOG_SHAPES_H

#include <cstddef>

namespace korvane::timestamps {

struct LogShape {
    const char* format;
    const char* name; // what logs carry it, for the manual and the tests
    // The row that reads the same text with day and month swapped; -1 for
    // none. The lines decide between the two by a value over 12.
    int dayMonthSwapped;
};

// The table's rows; the definition fails to compile when they disagree.
constexpr std::size_t logShapeCount = 47;
extern const LogShape logShapes[logShapeCount];

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_LOG_SHAPES_H
