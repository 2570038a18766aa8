// Which fields of a parse give its date: the month and day as read, a day
// of the year (%j without them), a week of the year with a weekday (%U or
// %W), or an ISO week date (%G %V and a weekday), as datetime.strptime
// reads each.
#ifndef KORVANE_TIMESTAMPS_DATE_RULE_H
#define KORVANE_TIMESTAMPS_DATE_RULE_H

#include <cstdint>
#include <ctime>

#include "field_readers.h"
#include "format_check.h"

namespace korvane::timestamps {

enum class DateRule : std::uint8_t { asRead, dayOfYear, week, isoWeek };

// %j wins over a week; a week with a weekday wins over a month and day read
// beside it; a week without a weekday names no day and is dropped.
DateRule dateRuleOf(const FormatFields& fields);

// Sets the record's year, month and day by the rule, from the record's
// year and weekday and what the layer read; a week may reach into the year
// before or after ("2015 0 0" under "%Y %U %w" is 2014-12-28). A day of the
// year past the year's end counts on in December, as setDateFromDayOfYear
// says; the caller checks that the date exists.
void applyDateRuleOtherThanAsRead(DateRule rule, tm& t, const ExtraFields& extra);

// Inline, since most FORMATs read their date as it stands and a loop over
// lines asks once a line.
inline void applyDateRule(DateRule rule, tm& t, const ExtraFields& extra) {
    if (rule != DateRule::asRead) applyDateRuleOtherThanAsRead(rule, t, extra);
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_DATE_RULE_H
