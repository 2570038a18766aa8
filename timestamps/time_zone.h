// Zones: UTC, a fixed offset, or a zone of the system's tz database read
// through absl's public TimeZone, or on Windows, which has no absl, from the
// compiled tz files read by the layer itself (tzif_zone.h). A TimeZone is
// immutable once made, so any number of threads may use one at once; nothing
// process-wide (TZ) is read or changed. Other builds without the tz library
// know UTC and fixed offsets only.
#ifndef KORVANE_TIMESTAMPS_TIME_ZONE_H
#define KORVANE_TIMESTAMPS_TIME_ZONE_H

#include <cstdint>
#include <memory>
#include <string>

namespace korvane::timestamps {

// What a local time (seconds since the epoch, as if local time were UTC)
// stands for.
struct LocalLookup {
    enum class Kind {
        unique,   // one instant: `earlier` (and `later`, the same)
        skipped,  // a clock change jumped over it: read with the offset
                  // after the change (`earlier`) and with the one before
                  // (`later`); the change is at `transition`
        repeated, // a clock change went back over it: both instants it
                  // means; the change is at `transition`
        unknown   // the zone cannot say
    };
    Kind kind = Kind::unknown;
    long long earlier = 0;
    long long later = 0;
    long long transition = 0;
};

class TimeZone {
  public:
    // UTC.
    TimeZone() = default;

    // A zone `seconds` east of UTC all year, -86399 to 86399.
    static TimeZone fixed(int seconds);

    // "UTC", a fixed offset as %z writes it (+01:00, -0530, +09), or a zone
    // the database has (Europe/Paris), into `zone`; false otherwise. Names
    // that would leave the database's folder are refused.
    static bool load(const std::string& name, TimeZone& zone);

    // A zone of the compiled tz files under `folder` (a copy of
    // /usr/share/zoneinfo), by a name that stays inside it; false otherwise,
    // and always in a build without the tz library.
    static bool loadFrom(const std::string& folder, const std::string& name, TimeZone& zone);

    // Whether this build reads the system's tz database (on Windows: whether
    // TZDIR or the zoneinfo folder beside the program has one); without it,
    // load() takes "UTC" alone.
    static bool hasDatabase();

    bool isUtc() const { return database_ == nullptr && fixed_ == 0; }

    // UTC or a fixed offset: every lookup is a subtraction, with no cache.
    bool isFixed() const { return database_ == nullptr; }

    // Seconds east of UTC in force at `instant`, and its abbreviation (CET)
    // when asked; false outside what the zone can say.
    bool offsetAt(long long instant, int& seconds, std::string* abbreviation = nullptr) const;

    LocalLookup lookup(long long local) const;

    // The first clock change after `instant`, if any, into `change`.
    bool nextChange(long long instant, long long& change) const;

    struct Database;

    // A zone of the database, for the table's builder.
    static TimeZone withDatabase(std::shared_ptr<const Database> database);

  private:
    friend class ZoneCursor;
    LocalLookup lookupByChanges(long long local) const;
    int fixed_ = 0;
    std::shared_ptr<const Database> database_;
};

struct DayTable;

// A zone seen through its table of days (1900-2100), built once per zone in
// a process: a day without a clock change costs one lookup, whatever the
// span and order of the times asked; a day with one, or a time outside the
// table, asks the zone. The answers are the zone's own. Cheap to make; one
// a thread, over a TimeZone any number of threads share.
class ZoneCursor {
  public:
    explicit ZoneCursor(const TimeZone& zone) : zone_(&zone) {
        if (!zone.isFixed()) attachTable();
    }

    const TimeZone& zone() const { return *zone_; }

    bool offsetAt(long long instant, int& seconds, std::string* abbreviation = nullptr);

    LocalLookup lookup(long long local);

    // The offset lookup gives every local time of the local day `day` (days
    // since 1970-01-01), where one offset holds all of that day and the
    // table says so; false where lookup must be asked. Inline, for a
    // column's loop, which knows its day.
    bool offsetOfLocalDay(long long day, int& offset) const {
        if (zone_->isFixed()) {
            offset = zone_->fixed_;
            return true;
        }
        const auto index = static_cast<unsigned long long>(day - tableFirstDay);
        if (localDays_ == nullptr || index >= static_cast<unsigned long long>(tableDays)) {
            return false;
        }
        const std::uint8_t kind = localDays_[index];
        if (kind == mixedDay) return false;
        offset = kindOffsets_[kind];
        return true;
    }

    // The offset in force all of the UTC day `day` (days since 1970-01-01),
    // and its abbreviation when asked, where the table says one offset holds
    // all of it; false where offsetAt must be asked. Inline, for a loop that
    // knows the day of its instants.
    bool offsetOfInstantDay(long long day, int& offset,
                            const std::string** abbreviation = nullptr) const {
        if (zone_->isFixed()) {
            if (abbreviation != nullptr) return false;
            offset = zone_->fixed_;
            return true;
        }
        const auto index = static_cast<unsigned long long>(day - tableFirstDay);
        if (instantDays_ == nullptr || index >= static_cast<unsigned long long>(tableDays)) {
            return false;
        }
        const std::uint8_t kind = instantDays_[index];
        if (kind == mixedDay) return false;
        offset = kindOffsets_[kind];
        if (abbreviation != nullptr) *abbreviation = abbreviationOf(kind);
        return true;
    }

    // The table's days: 1900-01-01 to 2100-01-01; a day of 255 has a change.
    static constexpr long long tableFirstDay = -25567;
    static constexpr long long tableDays = 73049;
    static constexpr std::uint8_t mixedDay = 255;

  private:
    const DayTable* table() const;
    void attachTable();
    const std::string* abbreviationOf(std::uint8_t kind) const;

    const TimeZone* zone_;
    const std::uint8_t* localDays_ = nullptr; // the table's, or null
    const std::uint8_t* instantDays_ = nullptr;
    const int* kindOffsets_ = nullptr;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_TIME_ZONE_H
