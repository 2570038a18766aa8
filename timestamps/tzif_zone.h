// A zone read from one compiled tz file (TZif, versions 1 to 4, RFC 8536):
// its transitions, then the POSIX TZ rule of its footer for the times after
// the last one. For builds that have no absl time zones (Windows), which
// read Debian's compiled tzdata carried beside the program.
#ifndef KORVANE_TIMESTAMPS_TZIF_ZONE_H
#define KORVANE_TIMESTAMPS_TZIF_ZONE_H

#include <string>
#include <vector>

namespace korvane::timestamps {

class TzifZone {
  public:
    // False, and the zone as it was, when `path` is no TZif file or is
    // damaged.
    bool load(const std::string& path);

    // Seconds east of UTC at `instant`, and its abbreviation when asked.
    void offsetAt(long long instant, int& seconds, std::string* abbreviation) const;

    // The first instant after `instant` where the offset, daylight time
    // or the abbreviation changes; false when there is none.
    bool nextChange(long long instant, long long& change) const;

    struct Kind {
        int offset = 0;
        bool daylight = false;
        std::string abbreviation;
    };

    // The footer's rule: standard time all year, or standard and daylight
    // time, each starting on a day of the year at a local time.
    struct Rule {
        enum class Day { julianNoLeap, zeroBased, monthWeekDay };
        Day day = Day::monthWeekDay;
        int month = 0;         // monthWeekDay: 1-12
        int week = 0;          // 1-5, 5 the last
        int weekday = 0;       // 0 Sunday
        int number = 0;        // julianNoLeap 1-365, zeroBased 0-365
        long long time = 7200; // seconds after local midnight, -167 h to 167 h
    };

  private:
    struct Change {
        long long instant;
        int kind;
    };

    // The footer's changes in the years around `year`, in order.
    void ruleChanges(long long year, std::vector<Change>& changes) const;
    const Kind& kindAt(long long instant) const;

    std::vector<Kind> kinds_;
    std::vector<Change> changes_; // kinds_[0] holds before the first
    bool hasRule_ = false;
    bool ruleDaylight_ = false; // standard time alone when false
    int standard_ = 0;          // kinds_ indices of the rule's two times
    int daylight_ = 0;
    Rule start_; // daylight time starts, in standard time
    Rule end_;   // and ends, in daylight time
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_TZIF_ZONE_H
