// --strict: the record must be a date that exists, and agree with itself.
#ifndef KORVANE_TIMESTAMPS_STRICT_CHECK_H
#define KORVANE_TIMESTAMPS_STRICT_CHECK_H

#include <ctime>
#include <string>

#include "format_check.h"

namespace korvane::timestamps {

// Empty when the record passes; otherwise why not, for the message. Second 61
// never passes, 60 only at 23:59. A day of the year that gives the date must
// be in the record's year; the day must be in its month of the record's year
// (1900 when FORMAT gives none).
// When FORMAT gives a year, month and day, a weekday or day of the year it
// also gives must be the date's.
std::string strictProblem(const tm& t, const FormatFields& fields);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_STRICT_CHECK_H
