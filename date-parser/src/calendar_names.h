// The fixed English names and designators, and the two rules that match them.
#ifndef KORVANE_DATE_CALENDAR_NAMES_H
#define KORVANE_DATE_CALENDAR_NAMES_H

namespace DateParser {
namespace detail {

// Index order is the stored value: Sunday = 0 for tm_wday, January = 0 for tm_mon.
inline constexpr const char* fullDayNames[7] = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
inline constexpr const char* shortDayNames[7] = {"Sun", "Mon", "Tue", "Wed",
                                                 "Thu", "Fri", "Sat"};
inline constexpr const char* fullMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr const char* shortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                                    "May", "Jun", "Jul", "Aug",
                                                    "Sep", "Oct", "Nov", "Dec"};
// Index 1 means "add 12 to the hour".
inline constexpr const char* meridianNames[2] = {"AM", "PM"};

inline constexpr int noMatch = -1;
inline constexpr int meridianLength = 2;

// Index of the first entry whose full, then short, name prefixes the input
// (case-sensitive, byte-exact); the cursor moves past the name that matched.
// Returns noMatch and leaves the cursor alone otherwise.
int matchCalendarName(const char* const* fullTable, const char* const* shortTable,
                      int count, const char*& cursor) noexcept;

// The same result as matchCalendarName over the day tables, and over the month
// tables, found without scanning them.
int matchDayName(const char*& cursor) noexcept;
int matchMonthName(const char*& cursor) noexcept;

// 0 when the whole rest of the input is "AM", 1 when it is "PM", else noMatch.
// The cursor does not move: the parser advances by meridianLength once the
// hour rule has passed.
int matchMeridian(const char* cursor) noexcept;

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_CALENDAR_NAMES_H
