// The timestamp shapes common logs carry, for --detect and -F auto: a row a
// shape, in the order --detect prefers them when they read the same text.
#ifndef PARSE_DATE_LOG_SHAPES_H
#define PARSE_DATE_LOG_SHAPES_H

#include <cstddef>

namespace parse_date {

struct LogShape {
    const char* format;
    const char* name; // what logs carry it, for the manual and the tests
    // The row that reads the same text with day and month swapped; -1 for
    // none. The lines decide between the two by a value over 12.
    int dayMonthSwapped;
};

// The table's rows; the definition fails to compile when they disagree.
constexpr std::size_t logShapeCount = 42;
extern const LogShape logShapes[logShapeCount];

} // namespace parse_date

#endif // PARSE_DATE_LOG_SHAPES_H
