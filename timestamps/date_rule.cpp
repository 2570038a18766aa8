#include "date_rule.h"

#include "calendar.h"

namespace korvane::timestamps {
namespace {

// Moves the record to `days` after January 1 of its year, time kept.
void setDateFromDays(tm& t, long long firstOfYear, long long days) {
    const tm date = recordOf((firstOfYear + days) * 86400);
    t.tm_year = date.tm_year;
    t.tm_mon = date.tm_mon;
    t.tm_mday = date.tm_mday;
    t.tm_yday = date.tm_yday;
}

} // namespace

DateRule dateRuleOf(const FormatFields& f) {
    if (f.epoch) return DateRule::asRead;
    if (f.isoYear && f.isoWeek && f.weekday) return DateRule::isoWeek;
    if (f.dayOfYear && !f.month && !f.dayOfMonth) return DateRule::dayOfYear;
    if (f.weekNumber && f.weekday && !f.dayOfYear) return DateRule::week;
    return DateRule::asRead;
}

void applyDateRuleOtherThanAsRead(DateRule rule, tm& t, const ExtraFields& extra) {
    switch (rule) {
    case DateRule::asRead:
        return;
    case DateRule::dayOfYear:
        setDateFromDayOfYear(t);
        return;
    case DateRule::week: {
        if (extra.week < 0) return;
        const long long year = static_cast<long long>(t.tm_year) + 1900;
        const long long first = daysSinceEpoch(year, 1, 1);
        // Days from the week's first day (Sunday for %U, Monday for %W) to
        // January 1, and to the weekday read.
        const bool mondayFirst = extra.weekRule == 'W';
        const int january = (weekdayOf(year, 1, 1) + (mondayFirst ? 6 : 0)) % 7;
        const int day = (t.tm_wday + (mondayFirst ? 6 : 0)) % 7;
        // Week 1 starts on the year's first Sunday (Monday); week 0 is the
        // days before it, none when the year starts on one, and then week
        // 0 and week 1 are the same week.
        const long long days = january == 0 && extra.week >= 1 ? 7LL * (extra.week - 1) + day
                                                               : 7LL * extra.week + day - january;
        setDateFromDays(t, first, days);
        return;
    }
    case DateRule::isoWeek: {
        if (extra.week < 0) return;
        // Week 1 is the week (from Monday) that holds January 4.
        const long long january4 = daysSinceEpoch(extra.isoYear, 1, 4);
        const int fromMonday = (weekdayOf(extra.isoYear, 1, 4) + 6) % 7;
        const long long days = 3 - fromMonday + 7LL * (extra.week - 1) + (t.tm_wday + 6) % 7;
        setDateFromDays(t, january4 - 3, days);
        return;
    }
    }
}

} // namespace korvane::timestamps
