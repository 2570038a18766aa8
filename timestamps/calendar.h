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
// into the next month, as timegm does. Inline below, by the table of months
// where it reaches; this for the rest.
long long daysSinceEpochByArithmetic(long long year, int month, int day);

// daysSinceEpoch for the years 1 to 9999 and a day of the month's own, in
// 32-bit unsigned arithmetic and inline, for loops over a column of dates.
inline long long daysSinceEpochOfYear1To9999(int year, int month, int day) {
    // From March 1 of year 0, as daysSinceEpoch counts; January and
    // February by arithmetic, not a branch, which a column's months in no
    // order would mispredict.
    const auto early = static_cast<unsigned>(month <= 2);
    const unsigned marchYear = static_cast<unsigned>(year) - early;
    const unsigned cycle = marchYear / 400;
    const unsigned yearOfCycle = marchYear - cycle * 400;
    const unsigned monthFromMarch = static_cast<unsigned>(month) - 3 + 12 * early;
    const unsigned dayOfMarchYear = (153 * monthFromMarch + 2) / 5 + static_cast<unsigned>(day) - 1;
    const unsigned dayOfCycle =
        yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfMarchYear;
    return static_cast<long long>(cycle) * 146097 + dayOfCycle - 719468;
}

// daysInMonth for the years 1 to 9999, inline and without a branch on the
// year: a column's years are in no order, and a mispredicted leap-year test
// costs more than the rest of the check.
inline int daysInMonthOfYear1To9999(int year, int month) {
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto y = static_cast<unsigned>(year);
    const bool leap = ((y % 4 == 0) & (y % 100 != 0)) | (y % 400 == 0);
    return lengths[month - 1] + static_cast<int>(leap & (month == 2));
}

// The months of the years 1900 to 2099, where a column's dates mostly lie:
// the days from 1970-01-01 to each one's first day, and its length. One
// lookup in place of the arithmetic above, for a column's loop.
struct MonthTable {
    static constexpr int firstYear = 1900;
    static constexpr int months = 200 * 12;
    int firstDay[months];
    unsigned char length[months];
};

constexpr MonthTable makeMonthTable() {
    MonthTable table{};
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900-01-01 is 25567 days before 1970-01-01.
    int day = -25567;
    for (int m = 0; m < MonthTable::months; ++m) {
        const int year = MonthTable::firstYear + m / 12;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int length = lengths[m % 12] + (m % 12 == 1 && leap ? 1 : 0);
        table.firstDay[m] = day;
        table.length[m] = static_cast<unsigned char>(length);
        day += length;
    }
    return table;
}

inline constexpr MonthTable monthTable = makeMonthTable();

// Days from 1970-01-01 to the date; a day past the month's end counts on
// into the next month, as timegm does. Days count on linearly within and
// past a month, so the table's first day of the month gives every day of it.
inline long long daysSinceEpoch(long long year, int month, int day) {
    if (year >= MonthTable::firstYear && year < MonthTable::firstYear + MonthTable::months / 12 &&
        month >= 1 && month <= 12) {
        return monthTable.firstDay[(year - MonthTable::firstYear) * 12 + month - 1] + day - 1;
    }
    return daysSinceEpochByArithmetic(year, month, day);
}

// Days from 1970-01-01 to a date of the years 1 to 9999 (`month` 1-12) into
// `days`, or false when the day is past its month's end: by the table where
// it reaches, by the arithmetic elsewhere.
inline bool daysOfDate(int year, int month, int day, long long& days) {
    const auto index = static_cast<unsigned>((year - MonthTable::firstYear) * 12 + month - 1);
    if (index < static_cast<unsigned>(MonthTable::months)) {
        if (day > monthTable.length[index]) return false;
        days = monthTable.firstDay[index] + day - 1;
        return true;
    }
    if (day > daysInMonthOfYear1To9999(year, month)) return false;
    days = daysSinceEpochOfYear1To9999(year, month, day);
    return true;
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
