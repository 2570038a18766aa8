#include "time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field_readers.h"

#if KORVANE_TIMESTAMPS_TZ_DATABASE
#include <absl/time/internal/cctz/include/cctz/civil_time.h>
#include <absl/time/internal/cctz/include/cctz/time_zone.h>

#include <chrono>
#endif

namespace korvane::timestamps {
namespace {

long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

#if KORVANE_TIMESTAMPS_TZ_DATABASE
namespace cctz = absl::time_internal::cctz;
using Seconds = cctz::time_point<cctz::seconds>;

// The folder of the system's tz database, where the tz library looks too.
std::string databaseFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

// A relative name without a ".." part: it stays inside the folder.
bool isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = name.find('/', begin);
        const std::string part = name.substr(begin, end - begin);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) {
            return false;
        }
        if (end == std::string::npos) return true;
        begin = end + 1;
    }
}

// A file of the database starts with the magic "TZif": the tz library would
// also take names it makes up itself ("Fixed/UTC+01"), which are no zones.
bool isZoneFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char magic[4] = {};
    const bool zone = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "TZif", 4) == 0;
    static_cast<void>(std::fclose(file));
    return zone;
}

Seconds instantOf(long long seconds) {
    return Seconds(cctz::seconds(seconds));
}

long long secondsOf(const Seconds& instant) {
    return static_cast<long long>(instant.time_since_epoch().count());
}

const cctz::civil_second epochDay(1970, 1, 1, 0, 0, 0);
#endif

} // namespace

struct TimeZone::Database {
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    cctz::time_zone zone;
#endif
};

TimeZone TimeZone::fixed(int seconds) {
    TimeZone zone;
    zone.fixed_ = seconds;
    return zone;
}

bool TimeZone::hasDatabase() {
    return KORVANE_TIMESTAMPS_TZ_DATABASE != 0;
}

bool TimeZone::load(const std::string& name, TimeZone& zone) {
    if (name == "UTC") {
        zone = TimeZone();
        return true;
    }
    if (name[0] == '+' || name[0] == '-') {
        ExtraFields offset;
        const char* end = readOffset(name.c_str(), offset);
        if (end == nullptr || *end != '\0') return false;
        zone = fixed(offset.offsetSeconds);
        return true;
    }
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (!isSafeName(name) || !isZoneFile(databaseFolder() + "/" + name)) return false;
    auto database = std::make_shared<Database>();
    if (!cctz::load_time_zone(name, &database->zone)) return false;
    zone = TimeZone();
    zone.database_ = std::move(database);
    return true;
#else
    return false;
#endif
}

bool TimeZone::offsetAt(long long instant, int& seconds, std::string* abbreviation) const {
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (database_ != nullptr) {
        const cctz::time_zone::absolute_lookup found = database_->zone.lookup(instantOf(instant));
        seconds = found.offset;
        if (abbreviation != nullptr) *abbreviation = found.abbr;
        return true;
    }
#else
    static_cast<void>(instant);
#endif
    seconds = fixed_;
    if (abbreviation != nullptr) {
        if (fixed_ == 0) {
            *abbreviation = "UTC";
        } else {
            // +hhmm, as RFC 2822 and %z write it.
            const int minutes = (fixed_ < 0 ? -fixed_ : fixed_) / 60;
            char text[16];
            static_cast<void>(std::snprintf(text, sizeof text, "%c%02d%02d", fixed_ < 0 ? '-' : '+',
                                            minutes / 60, minutes % 60));
            *abbreviation = text;
        }
    }
    return true;
}

LocalLookup TimeZone::lookup(long long local) const {
    LocalLookup result;
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (database_ != nullptr) {
        const cctz::time_zone::civil_lookup found = database_->zone.lookup(epochDay + local);
        const long long pre = secondsOf(found.pre);
        const long long post = secondsOf(found.post);
        result.kind =
            found.kind == cctz::time_zone::civil_lookup::UNIQUE    ? LocalLookup::Kind::unique
            : found.kind == cctz::time_zone::civil_lookup::SKIPPED ? LocalLookup::Kind::skipped
                                                                   : LocalLookup::Kind::repeated;
        result.earlier = pre < post ? pre : post;
        result.later = pre < post ? post : pre;
        result.transition = secondsOf(found.trans);
        return result;
    }
#endif
    result.kind = LocalLookup::Kind::unique;
    result.earlier = local - fixed_;
    result.later = result.earlier;
    result.transition = result.earlier;
    return result;
}

bool TimeZone::nextChange(long long instant, long long& change) const {
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (database_ != nullptr) {
        cctz::time_zone::civil_transition transition;
        if (!database_->zone.next_transition(instantOf(instant), &transition)) return false;
        // The first local time after the change stands for the change's
        // instant, whether the clock went forward or back.
        change = secondsOf(database_->zone.lookup(transition.to).trans);
        return true;
    }
#else
    static_cast<void>(instant);
    static_cast<void>(change);
#endif
    return false;
}

bool ZoneCursor::fillInstantDay(long long number) {
    Day& day = instantDay_;
    const long long first = number * 86400;
    if (!zone_->offsetAt(first, day.offset, &day.abbreviation)) return false;
    long long change = 0;
    day.uniform = !zone_->nextChange(first, change) || change > first + 86399;
    day.number = number;
    day.filled = true;
    return true;
}

bool ZoneCursor::offsetAt(long long instant, int& seconds, std::string* abbreviation) {
    if (zone_->isFixed()) return zone_->offsetAt(instant, seconds, abbreviation);
    const long long number = floorDiv(instant, 86400);
    if ((!instantDay_.filled || instantDay_.number != number) && !fillInstantDay(number)) {
        return false;
    }
    if (!instantDay_.uniform) return zone_->offsetAt(instant, seconds, abbreviation);
    seconds = instantDay_.offset;
    if (abbreviation != nullptr) *abbreviation = instantDay_.abbreviation;
    return true;
}

// A local day is uniform when its first and last seconds are unique with one
// offset and no change lies between their instants: every local time of the
// day then has that offset alone (a repeated stretch that reached into the
// day would make one of its ends repeated).
bool ZoneCursor::fillLocalDay(LocalDay& day, long long number) {
    const long long first = number * 86400;
    const LocalLookup start = zone_->lookup(first);
    const LocalLookup end = zone_->lookup(first + 86399);
    if (start.kind == LocalLookup::Kind::unknown) return false;
    long long change = 0;
    day.uniform = start.kind == LocalLookup::Kind::unique &&
                  end.kind == LocalLookup::Kind::unique &&
                  first - start.earlier == first + 86399 - end.earlier &&
                  (!zone_->nextChange(start.earlier, change) || change > end.earlier);
    day.offset = static_cast<int>(first - start.earlier);
    day.number = number;
    day.filled = true;
    return true;
}

LocalLookup ZoneCursor::lookup(long long local) {
    if (zone_->isFixed()) return zone_->lookup(local);
    const long long number = floorDiv(local, 86400);
    LocalDay& day = localDays_[static_cast<unsigned long long>(number) % 512];
    if ((!day.filled || day.number != number) && !fillLocalDay(day, number)) {
        return {};
    }
    if (!day.uniform) return zone_->lookup(local);
    LocalLookup result;
    result.kind = LocalLookup::Kind::unique;
    result.earlier = local - day.offset;
    result.later = result.earlier;
    result.transition = result.earlier;
    return result;
}

} // namespace korvane::timestamps
