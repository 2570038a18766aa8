#include "calendar.h"

namespace korvane::timestamps {
namespace {

// Division and remainder rounding toward negative infinity.
long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

bool isLeapYear(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(long long year, int month) {
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// Counts from March 1 of year 0, so that the leap day ends a year: whole
// 400-year cycles of 146097 days, then years of 365 days plus their leap
// days, then the days of the months from March (153 days every five months).
long long daysSinceEpochByArithmetic(long long year, int month, int day) {
    const long long marchYear = month <= 2 ? year - 1 : year;
    const long long cycle = floorDiv(marchYear, 400);
    const long long yearOfCycle = marchYear - cycle * 400;
    const int monthFromMarch = (month + 9) % 12;
    const long long dayOfMarchYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const long long dayOfCycle =
        yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfMarchYear;
    // 719468 days from 0000-03-01 to 1970-01-01.
    return cycle * 146097 + dayOfCycle - 719468;
}

int weekdayOf(long long year, int month, int day) {
    // 1970-01-01 was a Thursday.
    const long long days = daysSinceEpoch(year, month, day) + 4;
    return static_cast<int>(days - floorDiv(days, 7) * 7);
}

int dayOfYear(long long year, int month, int day) {
    return static_cast<int>(daysSinceEpoch(year, month, day) - daysSinceEpoch(year, 1, 1));
}

long long epochSeconds(const tm& t) {
    const long long days =
        daysSinceEpoch(static_cast<long long>(t.tm_year) + 1900, t.tm_mon + 1, t.tm_mday);
    return days * 86400 + static_cast<long long>(t.tm_hour) * 3600 + t.tm_min * 60LL + t.tm_sec;
}

tm recordOf(long long seconds) {
    const long long days = floorDiv(seconds, 86400);
    const long long second = seconds - days * 86400;
    // The inverse of daysSinceEpoch: years from March 1 of year 0.
    const long long fromMarch = days + 719468;
    const long long cycle = floorDiv(fromMarch, 146097);
    const long long dayOfCycle = fromMarch - cycle * 146097;
    const long long yearOfCycle =
        (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;
    const long long dayOfMarchYear =
        dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
    const long long monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
    const int day = static_cast<int>(dayOfMarchYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month =
        static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const long long year = yearOfCycle + cycle * 400 + (month <= 2 ? 1 : 0);

    tm t{};
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = static_cast<int>(second / 3600);
    t.tm_min = static_cast<int>(second / 60 % 60);
    t.tm_sec = static_cast<int>(second % 60);
    // Both from what is at hand: 1970-01-01 was a Thursday, and the year's
    // first 59 days (60 in a leap year) come before March 1.
    t.tm_wday = static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7);
    t.tm_yday = static_cast<int>(month <= 2 ? dayOfMarchYear - 306
                                            : dayOfMarchYear + 59 + (isLeapYear(year) ? 1 : 0));
    return t;
}

void setDateFromDayOfYear(tm& t) {
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    int day = t.tm_yday + 1;
    int month = 1;
    for (; month < 12 && day > daysInMonth(year, month); ++month) {
        day -= daysInMonth(year, month);
    }
    t.tm_mon = month - 1;
    t.tm_mday = day;
}

} // namespace korvane::timestamps
