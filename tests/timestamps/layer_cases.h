// Cases of the timestamp layer that both its own tests and the C ABI's run:
// each row says what a format, a text or a local time gives.
#ifndef KORVANE_TESTS_TIMESTAMPS_LAYER_CASES_H
#define KORVANE_TESTS_TIMESTAMPS_LAYER_CASES_H

#include <cstddef>
#include <cstdint>

#include "format_check.h"
#include "local_time.h"

namespace layer_cases {

namespace ts = korvane::timestamps;

struct FormatRow {
    int line;
    const char* format;
    ts::FormatProblem::Kind problem;
    std::size_t elements;
};

inline const FormatRow formatRows[] = {
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", ts::FormatProblem::Kind::none, 14},
    {__LINE__, "%F %T %Z", ts::FormatProblem::Kind::none, 5},
    {__LINE__, "%s", ts::FormatProblem::Kind::none, 1},
    {__LINE__, "%q", ts::FormatProblem::Kind::noDirective, 0},
    {__LINE__, "%Ez", ts::FormatProblem::Kind::modifierRefused, 0}, // the layer's take none
    {__LINE__, "%Ed", ts::FormatProblem::Kind::modifierRefused, 0}, // the library's rule
    {__LINE__, "%Y%", ts::FormatProblem::Kind::unfinished, 1},
    {__LINE__, "%E", ts::FormatProblem::Kind::unfinished, 0},
    {__LINE__, "%G-%V-%u", ts::FormatProblem::Kind::none, 5},
    {__LINE__, "%G %V %a", ts::FormatProblem::Kind::none, 5},
    {__LINE__, "%G-%V", ts::FormatProblem::Kind::combination, 3},    // no weekday
    {__LINE__, "%G %u", ts::FormatProblem::Kind::combination, 3},    // no week
    {__LINE__, "%V %u", ts::FormatProblem::Kind::combination, 3},    // no ISO year
    {__LINE__, "%Y %V %u", ts::FormatProblem::Kind::combination, 5}, // a calendar year
    {__LINE__, "%G %V %u %j", ts::FormatProblem::Kind::combination, 7},
    {__LINE__, "%Y %U", ts::FormatProblem::Kind::none, 3}, // dropped, as before
};

struct SplitRow {
    int line;
    const char* format;
    const char* text;
    int consumed; // -1: no match
    long long local;
    int offset;
    std::uint32_t fraction;
};

// 2014-12-28 and 2014-12-29, 00:00 local.
constexpr long long sunday20141228 = 1419724800;
constexpr long long monday20141229 = 1419811200;

inline const SplitRow splitRows[] = {
    {__LINE__, "%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123+01:00", 29, 1615125909, 3600,
     123},
    {__LINE__, "%FT%T%Z", "2021-03-07T14:05:09Z tail", 20, 1615125909, 0, 0},
    {__LINE__, "%I:%M %p%z", "02:05 PM+01:00", 14, -2208938100, 3600, 0}, // %p, then more
    {__LINE__, "%F %T%z", "2021-03-07 14:05:09 +01:00", -1, 0, 0, 0},     // %z takes no blank
    {__LINE__, "%z %Z", "+0100 UTC", 9, -2208988800, 3600, 0}, // the name keeps the offset
    {__LINE__, "%Z %z", "UTC -0100", 9, -2208988800, -3600, 0},
    {__LINE__, "%I%p:%M:%S", "04PM:05:06", 10, -2208930894, 0, 0}, // %p then a literal
    {__LINE__, "%I:%M %p %Y", "04:05 PM 2021", 13, 1609517100, 0, 0},
    {__LINE__, "%p %I:%M", "PM 04:05", 8, -2208930900, 0, 0}, // %p before its hour
    {__LINE__, "%p %H", "PM 13", -1, 0, 0, 0},                // an hour 0-11, as the library's
    {__LINE__, "%Y %U %w", "2015 0 0", 8, sunday20141228, 0, 0},
    {__LINE__, "%Y %U %u", "2015 0 7", 8, sunday20141228, 0, 0}, // %u's 7 is Sunday
    {__LINE__, "%G-%V-%u", "2015-1-1", 8, monday20141229, 0, 0},
    {__LINE__, "%G-%V-%u", "2015-1-8", -1, 0, 0, 0}, // %u is 1-7
    {__LINE__, "%Y %W", "2015 54", -1, 0, 0, 0},     // a week is 0-53
};

struct LocalRow {
    int line;
    const char* zone;
    long long local; // seconds as if local time were UTC
    ts::LocalRule rule;
    ts::PlacedTime::Outcome outcome;
    long long seconds;
    std::uint32_t nanoseconds;
};

// 2021-03-28 02:30 and 2021-10-31 02:30 in Paris; 1981-03-01 00:15 on Lord
// Howe, where the clock moved half an hour at midnight.
constexpr long long parisSpring = 1616898600;
constexpr long long parisAutumn = 1635647400;
constexpr long long lordHoweGap = 352253700;
inline const LocalRow localRows[] = {
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::refuse, ts::PlacedTime::Outcome::skipped,
     0, 0},
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::earlier, ts::PlacedTime::Outcome::placed,
     parisSpring - 7200, 5},
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::later, ts::PlacedTime::Outcome::placed,
     parisSpring - 3600, 5},
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::shiftForward,
     ts::PlacedTime::Outcome::placed, 1616893200, 0},
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::shiftBackward,
     ts::PlacedTime::Outcome::placed, 1616893199, 999999999},
    {__LINE__, "Europe/Paris", parisSpring, ts::LocalRule::notATime,
     ts::PlacedTime::Outcome::notATime, 0, 5},
    {__LINE__, "Europe/Paris", parisAutumn, ts::LocalRule::refuse,
     ts::PlacedTime::Outcome::repeated, 0, 0},
    {__LINE__, "Europe/Paris", parisAutumn, ts::LocalRule::earlier, ts::PlacedTime::Outcome::placed,
     parisAutumn - 7200, 5},
    {__LINE__, "Europe/Paris", parisAutumn, ts::LocalRule::later, ts::PlacedTime::Outcome::placed,
     parisAutumn - 3600, 5},
    {__LINE__, "Europe/Paris", parisAutumn, ts::LocalRule::shiftForward,
     ts::PlacedTime::Outcome::repeated, 0, 0}, // shifting is for skipped times
    {__LINE__, "Europe/Paris", parisAutumn + 86400, ts::LocalRule::refuse,
     ts::PlacedTime::Outcome::placed, parisAutumn + 86400 - 3600, 5},
    {__LINE__, "Australia/Lord_Howe", lordHoweGap, ts::LocalRule::shiftForward,
     ts::PlacedTime::Outcome::placed, 352216800, 0}, // 00:30, the change
};

} // namespace layer_cases

#endif // KORVANE_TESTS_TIMESTAMPS_LAYER_CASES_H
