// Hand-written parsers for exactly one input shape each: the speed a
// format-directed parser is measured against.
#ifndef KORVANE_DATE_BENCHMARKS_FLOOR_H
#define KORVANE_DATE_BENCHMARKS_FLOOR_H

#include <ctime>

namespace bench {

using FloorParser = bool (*)(const char* input, tm* t);

// The floor parser for a case name ("iso", "rfc", "us12h", "fail").
FloorParser floorParserFor(const char* caseName);

} // namespace bench

#endif // KORVANE_DATE_BENCHMARKS_FLOOR_H
