// The benchmark cases: one format and input each, and what a correct parse gives.
#ifndef KORVANE_DATE_BENCHMARKS_CASES_H
#define KORVANE_DATE_BENCHMARKS_CASES_H

#include <ctime>

namespace bench {

struct Case {
    const char* name;
    const char* format;
    const char* input;
    bool parses; // false: every parser must reject the input
    int year;    // tm_year
    int mon, mday, hour, min, sec;
};

inline constexpr Case cases[] = {
    {"iso", "%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09", true, 121, 2, 7, 14, 5, 9},
    {"rfc", "%a, %d %b %Y %H:%M:%S", "Sun, 07 Mar 2021 14:05:09", true, 121, 2, 7, 14, 5, 9},
    {"us12h", "%m/%d/%y %I:%M:%S %p", "03/07/21 02:05:09 PM", true, 121, 2, 7, 14, 5, 9},
    {"fail", "%Y-%m-%d", "2021-13-07", false, 0, 0, 0, 0, 0, 0},
};

inline bool fieldsMatch(const Case& c, const tm& t) {
    return t.tm_year == c.year && t.tm_mon == c.mon && t.tm_mday == c.mday && t.tm_hour == c.hour &&
           t.tm_min == c.min && t.tm_sec == c.sec;
}

} // namespace bench

#endif // KORVANE_DATE_BENCHMARKS_CASES_H
