/*
 * Defines the constant table that pairs a strptime-like format with a label, the index of its
 * day/month twin and, for a few rows, a restriction on where in a line it may stand. The indexes
 * are zero-based positions in the table and name each other in pairs: 20 with 21, 22 with 23, 45
 * with 46. Inserting or moving a row above a pair therefore means renumbering both of its ends.
 * The header has to come first, since its extern declaration gives the constexpr table external
 * linkage and its size. A compile-time check then guards the row count.
 */
#include "log_shapes.h"

namespace korvane::timestamps {

// Under a search the longest match at the earliest start wins, so a row
// that reads a prefix of another's text (ISO without its fraction or
// offset) only takes the lines the longer one does not fit.
constexpr LogShape logShapes[] = {
    {"%Y-%m-%dT%H:%M:%S", "ISO 8601", -1},
    {"%Y-%m-%dT%H:%M:%S%z", "ISO 8601 and RFC 3339 with Z or an offset, RFC 5424 syslog", -1},
    {"%Y-%m-%dT%H:%M:%S.%f", "ISO 8601 with a fraction", -1},
    {"%Y-%m-%dT%H:%M:%S.%f%z", "RFC 3339 with a fraction, RFC 5424 syslog", -1},
    {"%Y-%m-%dT%H:%M:%S,%f", "ISO 8601 with a comma fraction", -1},
    {"%Y-%m-%dT%H:%M:%S,%f%z", "ISO 8601 with a comma fraction and an offset", -1},
    {"%Y-%m-%d %H:%M:%S", "ISO 8601 with a space", -1},
    {"%Y-%m-%d %H:%M:%S%z", "ISO 8601 with a space and an offset", -1},
    {"%Y-%m-%d %H:%M:%S.%f", "ISO 8601 with a space and a fraction", -1},
    {"%Y-%m-%d %H:%M:%S.%f%z", "ISO 8601 with a space, a fraction and an offset", -1},
    {"%Y-%m-%d %H:%M:%S,%f", "Java (log4j, logback) and Python logging", -1},
    {"%Y-%m-%d %H:%M:%S,%f%z", "ISO 8601 with a space, a comma fraction and an offset", -1},
    {"%b %e %H:%M:%S", "RFC 3164 (BSD) syslog", -1},
    {"%d/%b/%Y:%H:%M:%S %z", "common and combined access logs", -1},
    {"%a, %d %b %Y %H:%M:%S %z", "RFC 2822 mail", -1},
    {"%d %b %Y %H:%M:%S %z", "RFC 2822 mail without the day of the week", -1},
    {"%a, %d %b %Y %H:%M:%S %Z", "HTTP dates (GMT)", -1},
    {"%a %b %e %H:%M:%S %Y", "ctime and asctime", -1},
    {"%a %b %e %H:%M:%S %Z %Y", "the default output of date in UTC", -1},
    {"%Y/%m/%d %H:%M:%S", "year first with slashes", -1},
    {"%m/%d/%Y %I:%M:%S %p", "US 12-hour with AM or PM", 21},
    {"%d/%m/%Y %I:%M:%S %p", "day-first 12-hour with AM or PM", 20},
    {"%m/%d/%Y %H:%M:%S", "month-first with slashes", 23},
    {"%d/%m/%Y %H:%M:%S", "day-first with slashes", 22},
    {"%d.%m.%Y %H:%M:%S", "day-first with dots", -1},
    {"%s.%f", "epoch seconds with a fraction (audit logs)", -1, ShapePlace::numberField},
    {"%Y-%m-%d %H:%M:%S %z", "an offset after a space (git's --date=iso)", -1},
    {"%Y-%m-%d %H:%M:%S.%f %z", "a fraction and an offset after a space (Serilog)", -1},
    {"%Y-%m-%d %H:%M:%S %Z", "UTC or a zone's name after a space", -1},
    {"%Y-%m-%d %H:%M:%S.%f %Z", "a fraction and UTC after a space (PostgreSQL)", -1},
    {"%a %b %d %H:%M:%S.%f %Y", "the Apache 2.4 error log", -1},
    {"%Y/%m/%d %H:%M:%S.%f", "year first with slashes and a fraction (Go's log)", -1},
    {"%m%d %H:%M:%S.%f", "klog and glog, after the level letter (I0307 14:05:09.123456)", -1,
     ShapePlace::levelLetter},
    {"%y%m%d %H:%M:%S", "MySQL 5", -1},
    {"%d %b %Y %H:%M:%S.%f", "Redis", -1},
    {"%d-%b-%Y %H:%M:%S.%f", "Tomcat", -1},
    {"%b %d, %Y %I:%M:%S %p", "java.util.logging", -1},
    {"%d-%b-%Y %H:%M:%S %Z", "PHP's error log", -1},
    {"%Y%m%dT%H%M%S%z", "ISO 8601 basic with an offset", -1},
    {"%Y%m%dT%H%M%S", "ISO 8601 basic", -1},
    {"%Y%m%dT%H%M%S.%f%z", "ISO 8601 basic with a fraction and an offset", -1},
    {"%Q", "epoch seconds, milliseconds, microseconds or nanoseconds (JSON logs)", -1,
     ShapePlace::numberField},
    {"%Y-%m-%d", "ISO 8601 dates (data files, spreadsheets)", -1},
    {"%Y-%m-%dT%H:%M", "ISO 8601 to the minute", -1},
    {"%Y-%m-%d %H:%M", "ISO 8601 with a space, to the minute", -1},
    {"%m/%d/%Y", "US dates", 46},
    {"%d/%m/%Y", "day-first dates", 45},
    {"%y/%m/%d %H:%M:%S", "a two-digit year first (log4j's and Spark's yy/MM/dd)", -1},
    {"%m/%d/%y,%H:%M:%S", "the Windows DHCP server log", -1},
    {"%m-%d %H:%M:%S.%f", "Android logcat", -1},
    {"%Y-%jT%H:%M:%S,%f", "ISO 8601 ordinal dates with a time and a comma fraction", -1},
    {"%Y-%j", "ISO 8601 ordinal dates", -1},
    {"%Y-%m-%d-%H-%M-%S", "Zeek's log headers (#open)", -1},
    {"%Y-%m-%d,%H:%M:%S", "a date column and a time column (CSV)", -1},
    {"%a %Y-%m-%d %H:%M:%S %Z", "journalctl -o short-full", -1},
    {"%@", "TAI64N labels (daemontools, runit and s6 logs)", -1},
};

// More rows than logShapeCount do not compile; fewer leave rows empty.
constexpr bool everyRowFilled() {
    // The definition leaves its bound out, so it takes logShapeCount from the header's
    // declaration, and this loop visits that many rows however many are written. With a count of
    // 57 and the 56 rows above, it would also visit an empty row at index 56.
    for (const LogShape& shape : logShapes) {
        // A row without an initializer gets a null format, which marks it here. Its
        // dayMonthSwapped would be 0 rather than -1, naming row 0 as its twin.
        if (shape.format == nullptr) return false;
    }
    // Only the formats have been looked at: a dayMonthSwapped that points at the wrong row still
    // gives true.
    return true;
}
// The table is constexpr, so the loop runs in the compiler and costs nothing at run time. Adding
// or removing a row goes together with changing logShapeCount.
static_assert(everyRowFilled(), "logShapeCount counts more rows than the table has");

} // namespace korvane::timestamps
