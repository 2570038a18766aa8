// Whether a match of a row of the table of log shapes is the timestamp the
// row describes: the library reads a number of one or two digits where the
// row writes two, and a search finds a row's text inside longer numbers;
// neither is a log's timestamp.
#ifndef KORVANE_TIMESTAMPS_SHAPE_FIT_H
#define KORVANE_TIMESTAMPS_SHAPE_FIT_H

#include <cstddef>

#include "log_shapes.h"

namespace korvane::timestamps {

// Whether the text from `begin` to `end`, which `row`'s FORMAT matched, has
// each of its fields as wide as the row writes it, and stands where the
// row's place allows in the line from `line` to `lineEnd`.
bool fitsShape(const LogShape& row, const char* line, const char* begin, const char* end,
               const char* lineEnd);

// The row of the table whose FORMAT is `format`, or -1.
int shapeRowOf(const char* format);

// A zone's abbreviation after a blank at `at` (a run of 2 to 5 capitals
// ending in T, "CET", "PDT", "AEST", and no common word such as GET or
// START): its length, or 0. Used where a row read no zone, so that the
// time is not taken as UTC or as local time silently.
std::size_t zoneWordAfter(const char* at, const char* lineEnd);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_SHAPE_FIT_H
