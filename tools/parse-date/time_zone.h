// A zone of the system's tz database, or UTC: the offset in force at an
// instant, and the instants a local time stands for. Read through the C
// library (TZ and localtime), with what it said kept per day.
#ifndef PARSE_DATE_TIME_ZONE_H
#define PARSE_DATE_TIME_ZONE_H

#include <string>

namespace parse_date {

class TimeZone {
  public:
    // UTC until open() names another.
    TimeZone() = default;

    // "UTC", or a name the database has (Europe/Paris); false otherwise.
    // Names that would leave the database's folder are refused.
    bool open(const std::string& name);

    bool isUtc() const { return name_.empty(); }

    // Seconds east of UTC in force at `instant`, and its abbreviation
    // (CET) when asked; false outside what the C library can say.
    bool offsetAt(long long instant, int& seconds, std::string* abbreviation = nullptr);

    // What a local time (seconds since the epoch, as if local time were UTC)
    // stands for: one instant, or, where a clock change skips or repeats it,
    // two (earlier first): for a skipped time, it read with the offset after
    // the change and with the one before.
    enum class Local { unique, skipped, repeated, unknown };
    Local instantsOf(long long local, long long instants[2]);

  private:
    struct Day {
        long long number = 0;
        bool filled = false;
        long long change = 0; // the first second of the day's second offset
        int before = 0;
        int after = 0;
        std::string abbreviationBefore;
        std::string abbreviationAfter;
    };
    bool fill(Day& day, long long number);

    std::string name_;
    Day days_[64];
};

} // namespace parse_date

#endif // PARSE_DATE_TIME_ZONE_H
