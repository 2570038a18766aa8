/*
 * Checks a parsed record in steps and returns the text of the first problem met. The time and the
 * existence of the date come first, because the weekday and day of the year are computed from a
 * date that has to be real. Those two are compared only when FORMAT gave the whole date.
 */
#include "strict_check.h"

#include "calendar.h"

namespace korvane::timestamps {
namespace {

constexpr const char* monthNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
constexpr const char* dayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Pads the year to four digits and month and day to two: 987, 3, 5 gives 0987-03-05.
std::string isoDate(long long year, int month, int day) {
    std::string text = std::to_string(year);
    text.insert(0, text.size() < 4 ? 4 - text.size() : 0, '0');
    text += month < 10 ? "-0" : "-";
    text += std::to_string(month);
    text += day < 10 ? "-0" : "-";
    text += std::to_string(day);
    return text;
}

} // namespace

std::string strictProblem(const tm& t, const FormatFields& fields) {
    if (t.tm_sec == 61 || (t.tm_sec == 60 && !(t.tm_hour == 23 && t.tm_min == 59))) {
        return "is no time: second " + std::to_string(t.tm_sec) +
               " (60 only as the leap second 23:59:60)";
    }
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    // Here the day of the year alone gives the date. tm_yday counts from 0, so day 366 is stored
    // as 365 and fails in 2023, which has 365 days.
    if (fields.dayOfYear && !fields.month && !fields.dayOfMonth) {
        const int days = isLeapYear(year) ? 366 : 365;
        if (t.tm_yday >= days) {
            return "is no date: " + std::to_string(year) + " has " + std::to_string(days) + " days";
        }
    }
    const int month = t.tm_mon + 1;
    const int day = t.tm_mday;
    // The record's own year, 1900 when FORMAT gives none: what is printed
    // must be a real date.
    const int length = daysInMonth(year, month);
    if (day > length) {
        return std::string("is no date: ") + monthNames[month - 1] + ' ' + std::to_string(year) +
               " has " + std::to_string(length) + " days";
    }
    // With a part missing, the date rests on the record's starting values, so a weekday from the
    // text could differ without any contradiction.
    if (!(fields.year && fields.month && fields.dayOfMonth)) {
        return {};
    }
    const int weekday = weekdayOf(year, month, day);
    if (fields.weekday && t.tm_wday != weekday) {
        return "contradicts itself: " + isoDate(year, month, day) + " is a " + dayNames[weekday] +
               ", not a " + dayNames[t.tm_wday];
    }
    // Counts from 0 like tm_yday, hence the + 1 in the message: 2024-03-01 has 60 here and is
    // reported as day 61.
    const int yday = dayOfYear(year, month, day);
    if (fields.dayOfYear && t.tm_yday != yday) {
        return "contradicts itself: " + isoDate(year, month, day) + " is day " +
               std::to_string(yday + 1) + " of its year, not day " + std::to_string(t.tm_yday + 1);
    }
    return {};
}

} // namespace korvane::timestamps
