// Calendar arithmetic for --epoch and --strict: the proleptic Gregorian
// calendar, in 64-bit integers, for any year a record can hold.
#ifndef KORVANE_TIMESTAMPS_CALENDAR_H
#define KORVANE_TIMESTAMPS_CALENDAR_H

#include <ctime>

namespace korvane::timestamps {

bool isLeapYear(long long year);

// 28 to 31; `month` is 1-12.
int daysInMonth(long long year, int month);

// Days from 1970-01-01 to the date; a day past the month's end counts on
// into the next month, as timegm does.
long long daysSinceEpoch(long long year, int month, int day);

// daysSinceEpoch for the years 1 to 9999 and a day of the month's own, in
// 32-bit unsigned arithmetic and inline, for loops over a column of dates.
inline long long daysSinceEpochOfYear1To9999(int year, int month, int day) {
    // From March 1 of year 0, as daysSinceEpoch counts.
    const auto marchYear = static_cast<unsigned>(month <= 2 ? year - 1 : year);
    const unsigned cycle = marchYear / 400;
    const unsigned yearOfCycle = marchYear - cycle * 400;
    const auto monthFromMarch = static_cast<unsigned>(month <= 2 ? month + 9 : month - 3);
    const unsigned dayOfMarchYear = (153 * monthFromMarch + 2) / 5 + static_cast<unsigned>(day) - 1;
    const unsigned dayOfCycle =
        yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfMarchYear;
    return static_cast<long long>(cycle) * 146097 + dayOfCycle - 719468;
}

// 0 for Sunday, as tm_wday.
int weekdayOf(long long year, int month, int day);

// 0 for January 1, as tm_yday.
int dayOfYear(long long year, int month, int day);

// Seconds since 1970-01-01T00:00:00 UTC of the record's fields, negative
// before; seconds 60 and 61 count on, as timegm does.
long long epochSeconds(const tm& t);

// The record of those seconds, as gmtime gives it: every field in range,
// the weekday and the day of the year set, tm_isdst 0. Years that a tm_year
// cannot hold are the caller's to avoid.
tm recordOf(long long seconds);

// Month and day of the month of a day of the year (tm_yday, 0 for January 1)
// in the record's year, into tm_mon and tm_mday; a day past the year's end
// counts on in December (day 366 of a common year is December 32).
void setDateFromDayOfYear(tm& t);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_CALENDAR_H
