// The words --since and --until take beside ISO 8601, as journalctl and
// date read them: @EPOCH, now, today, yesterday, tomorrow, and a time
// relative to now (-1h, +30min, -2d).
#ifndef PARSE_DATE_TIME_WORDS_H
#define PARSE_DATE_TIME_WORDS_H

#include <string>

#include "timestamp_layer.h"

namespace parse_date {

struct TimeWord {
    enum class Kind {
        none,    // no word: an ISO 8601 time, or nothing
        instant, // @EPOCH, now or a relative time: `instant`
        midnight // today, yesterday, tomorrow: the start of the day `days`
                 // from today, in --zone
    };
    Kind kind = Kind::none;
    Instant instant;
    int days = 0;
};

// `now` is the run's start, in seconds since the epoch. False, with why, for
// text that looks like a word but is none a bound takes ("@x", "-1fortnight").
bool readTimeWord(const std::string& text, long long now, TimeWord& word, const char*& why);

} // namespace parse_date

#endif // PARSE_DATE_TIME_WORDS_H
