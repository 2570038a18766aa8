// Calendar arithmetic for --epoch and --strict: the proleptic Gregorian
// calendar, in 64-bit integers, for any year a record can hold.
#ifndef PARSE_DATE_CALENDAR_H
#define PARSE_DATE_CALENDAR_H

#include <ctime>

namespace parse_date {

bool isLeapYear(long long year);

// 28 to 31; `month` is 1-12.
int daysInMonth(long long year, int month);

// Days from 1970-01-01 to the date; a day past the month's end counts on
// into the next month, as timegm does.
long long daysSinceEpoch(long long year, int month, int day);

// 0 for Sunday, as tm_wday.
int weekdayOf(long long year, int month, int day);

// 0 for January 1, as tm_yday.
int dayOfYear(long long year, int month, int day);

// Seconds since 1970-01-01T00:00:00 UTC of the record's fields, negative
// before; seconds 60 and 61 count on, as timegm does.
long long epochSeconds(const tm& t);

} // namespace parse_date

#endif // PARSE_DATE_CALENDAR_H
