#include "time_zone.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "field_readers.h"

#if KORVANE_TIMESTAMPS_TZ_DATABASE
#include <absl/time/civil_time.h>
#include <absl/time/time.h>
#elif KORVANE_TIMESTAMPS_TZIF
#include "tzif_zone.h"
#endif
#if KORVANE_TIMESTAMPS_TZIF && defined(_WIN32)
#include <windows.h>
#endif

// Zones by name from compiled tz files: through absl, or, where the build
// has no absl (Windows), through the layer's own reader of the files.
#define KORVANE_TIMESTAMPS_ZONE_FILES (KORVANE_TIMESTAMPS_TZ_DATABASE || KORVANE_TIMESTAMPS_TZIF)

namespace korvane::timestamps {
namespace {

long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

#if KORVANE_TIMESTAMPS_ZONE_FILES
#if KORVANE_TIMESTAMPS_TZIF && defined(_WIN32)
// TZDIR, or the folder zoneinfo beside the program or DLL this code is in,
// where the zip carries Debian's compiled tzdata.
std::string databaseFolder() {
    const char* folder = std::getenv("TZDIR");
    if (folder != nullptr && *folder != '\0') return folder;
    HMODULE module = nullptr;
    char path[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&databaseFolder), &module) == 0) {
        return std::string();
    }
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string found(path, length);
    const std::size_t slash = found.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : found.substr(0, slash + 1) + "zoneinfo";
}
#else
// The folder of the system's tz database, where the tz library looks too.
std::string databaseFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}
#endif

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

#if KORVANE_TIMESTAMPS_TZIF && defined(_WIN32)
// Whether each part of `name` under `folder` is written as the file system
// has it: Windows finds "us/pacific" as US/Pacific, which POSIX (and so
// every other build) refuses.
bool hasTheCaseOfItsFile(const std::string& folder, const std::string& name) {
    std::string path = folder;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = name.find('/', begin);
        const std::string part = name.substr(begin, end - begin);
        path += '/';
        path += part;
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(path.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return false;
        FindClose(search);
        if (part != found.cFileName) return false;
        if (end == std::string::npos) return true;
        begin = end + 1;
    }
}
#endif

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

#endif

#if KORVANE_TIMESTAMPS_TZ_DATABASE
absl::Time instantOf(long long seconds) {
    return absl::FromUnixSeconds(static_cast<std::int64_t>(seconds));
}

long long secondsOf(absl::Time instant) {
    return static_cast<long long>(absl::ToUnixSeconds(instant));
}

const absl::CivilSecond epochDay(1970, 1, 1, 0, 0, 0);
#endif

} // namespace

// A zone's offsets by day, from 1900 to 2100, built once when the zone is
// loaded: a day without a clock change is one lookup, whatever the span of
// the values and their order; a day with one asks the zone.
struct DayTable {
    static constexpr long long firstDay = ZoneCursor::tableFirstDay; // 1900-01-01
    static constexpr long long days = ZoneCursor::tableDays;         // to 2100-01-01
    static constexpr std::uint8_t mixed = ZoneCursor::mixedDay; // a clock change falls in the day

    struct Kind {
        int offset;
        std::string abbreviation;
    };
    std::vector<Kind> kinds;
    std::vector<int> offsets; // each kind's, for a cursor's loop
    std::vector<std::uint8_t> byInstantDay; // UTC days: the kind all day
    std::vector<std::uint8_t> byLocalDay;   // local days: the kind of every time of it

    // The day's index in the table, or -1 outside it.
    static long long indexOf(long long seconds) {
        const long long index = floorDiv(seconds, 86400) - firstDay;
        return index >= 0 && index < days ? index : -1;
    }
};

struct TimeZone::Database {
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    absl::TimeZone zone;
#elif KORVANE_TIMESTAMPS_TZIF
    TzifZone zone;
#endif
    DayTable table;
};

namespace {

#if KORVANE_TIMESTAMPS_ZONE_FILES
// The kind in force from each change on, the first from before the table.
struct Change {
    long long instant;
    int offset;
    std::uint8_t kind;
};

// Builds `zone`'s table; false (and no table) for a zone of more than 254
// kinds of day, which is then asked every time.
bool buildTable(const TimeZone& zone, DayTable& table) {
    const long long first = DayTable::firstDay * 86400;
    const long long last = (DayTable::firstDay + DayTable::days) * 86400;
    std::vector<Change> changes;
    const auto kindOf = [&](long long instant, int& offset) -> int {
        std::string abbreviation;
        if (!zone.offsetAt(instant, offset, &abbreviation)) return -1;
        for (std::size_t k = 0; k < table.kinds.size(); ++k) {
            if (table.kinds[k].offset == offset && table.kinds[k].abbreviation == abbreviation) {
                return static_cast<int>(k);
            }
        }
        if (table.kinds.size() >= DayTable::mixed) return -1;
        table.kinds.push_back({offset, abbreviation});
        return static_cast<int>(table.kinds.size() - 1);
    };
    // From two days before the table to two days after it, so that a local
    // day at either end sees the offsets around it.
    long long at = first - 2LL * 86400;
    int offset = 0;
    int kind = kindOf(at, offset);
    if (kind < 0) return false;
    changes.push_back({at, offset, static_cast<std::uint8_t>(kind)});
    long long change = 0;
    while (zone.nextChange(at, change) && change <= last + 2LL * 86400) {
        if (change <= at) return false; // no progress: ask the zone instead
        at = change;
        kind = kindOf(at, offset);
        if (kind < 0) return false;
        changes.push_back({at, offset, static_cast<std::uint8_t>(kind)});
    }
    table.byInstantDay.assign(DayTable::days, DayTable::mixed);
    table.byLocalDay.assign(DayTable::days, 0);
    // A UTC day is of one kind when no change falls after its first second.
    std::size_t next = 1;
    for (long long day = 0; day < DayTable::days; ++day) {
        const long long start = (DayTable::firstDay + day) * 86400;
        while (next < changes.size() && changes[next].instant <= start) {
            ++next;
        }
        const bool changesToday = next < changes.size() && changes[next].instant <= start + 86399;
        table.byInstantDay[static_cast<std::size_t>(day)] =
            changesToday ? DayTable::mixed : changes[next - 1].kind;
    }
    // A local day is mixed where a change makes local times around it
    // repeated or skipped, or changes the kind, and else of the kind in
    // force over all of it.
    for (std::size_t c = 1; c < changes.size(); ++c) {
        const long long before = changes[c].instant + changes[c - 1].offset;
        const long long after = changes[c].instant + changes[c].offset;
        const long long from = DayTable::indexOf(before < after ? before : after);
        const long long to = DayTable::indexOf(before < after ? after : before);
        const long long low = from >= 0 ? from : (to >= 0 ? 0 : -1);
        const long long high = to >= 0 ? to : (from >= 0 ? DayTable::days - 1 : -1);
        for (long long day = low; day >= 0 && day <= high; ++day) {
            table.byLocalDay[static_cast<std::size_t>(day)] = DayTable::mixed;
        }
    }
    std::size_t in = 0; // the change in force
    for (long long day = 0; day < DayTable::days; ++day) {
        if (table.byLocalDay[static_cast<std::size_t>(day)] == DayTable::mixed) continue;
        const long long start = (DayTable::firstDay + day) * 86400;
        while (in + 1 < changes.size() && start >= changes[in + 1].instant + changes[in].offset) {
            ++in;
        }
        table.byLocalDay[static_cast<std::size_t>(day)] = changes[in].kind;
    }
    for (const DayTable::Kind& k : table.kinds) {
        table.offsets.push_back(k.offset);
    }
    return true;
}

// Zones loaded so far, by name: a zone's table is built once in a process,
// and a TimeZone is immutable, so any thread may share one.
std::shared_ptr<const TimeZone::Database> loadedDatabase(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const TimeZone::Database>> loaded;
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = loaded.find(name);
    if (found != loaded.end()) return found->second;
    auto database = std::make_shared<TimeZone::Database>();
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (!absl::LoadTimeZone(name, &database->zone)) return nullptr;
#else
    if (!database->zone.load(name)) return nullptr;
#endif
    TimeZone direct = TimeZone::withDatabase(database);
    if (!buildTable(direct, database->table)) database->table = DayTable{};
    loaded.emplace(name, database);
    return database;
}
#endif

} // namespace

TimeZone TimeZone::withDatabase(std::shared_ptr<const Database> database) {
    TimeZone zone;
    zone.database_ = std::move(database);
    return zone;
}

TimeZone TimeZone::fixed(int seconds) {
    TimeZone zone;
    zone.fixed_ = seconds;
    return zone;
}

bool TimeZone::hasDatabase() {
#if KORVANE_TIMESTAMPS_TZIF
    // A folder of compiled tz files is there, which every copy of tzdata
    // has UTC in.
    const std::string folder = databaseFolder();
    return !folder.empty() && isZoneFile(folder + "/UTC");
#else
    return KORVANE_TIMESTAMPS_TZ_DATABASE != 0;
#endif
}

bool TimeZone::load(const std::string& name, TimeZone& zone) {
    if (name == "UTC") {
        zone = TimeZone();
        return true;
    }
    if (name[0] == '+' || name[0] == '-') {
        ExtraFields offset;
        const char* end = readOffset(name.c_str(), offset);
        // A zone's offset is whole seconds.
        if (end == nullptr || *end != '\0' || offset.offsetMicroseconds != 0) return false;
        zone = fixed(offset.offsetSeconds);
        return true;
    }
#if KORVANE_TIMESTAMPS_ZONE_FILES
    const std::string folder = databaseFolder();
    const std::string path = folder + "/" + name;
    if (!isSafeName(name) || !isZoneFile(path)) return false;
#if KORVANE_TIMESTAMPS_TZIF && defined(_WIN32)
    if (!hasTheCaseOfItsFile(folder, name)) return false;
#endif
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    std::shared_ptr<const Database> database = loadedDatabase(name);
#else
    std::shared_ptr<const Database> database = loadedDatabase(path);
#endif
    if (database == nullptr) return false;
    zone = withDatabase(std::move(database));
    return true;
#else
    return false;
#endif
}

bool TimeZone::loadFrom(const std::string& folder, const std::string& name, TimeZone& zone) {
#if KORVANE_TIMESTAMPS_ZONE_FILES
    if (folder.empty() || !isSafeName(name)) return false;
    // The tz library reads a zone by its whole path, without TZDIR.
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += name;
    if (!isZoneFile(path)) return false;
#if KORVANE_TIMESTAMPS_TZIF && defined(_WIN32)
    if (!hasTheCaseOfItsFile(folder, name)) return false;
#endif
    std::shared_ptr<const Database> database = loadedDatabase(path);
    if (database == nullptr) return false;
    zone = withDatabase(std::move(database));
    return true;
#else
    static_cast<void>(folder);
    static_cast<void>(name);
    static_cast<void>(zone);
    return false;
#endif
}

bool TimeZone::offsetAt(long long instant, int& seconds, std::string* abbreviation) const {
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (database_ != nullptr) {
        const absl::TimeZone::CivilInfo found = database_->zone.At(instantOf(instant));
        seconds = found.offset;
        if (abbreviation != nullptr) *abbreviation = found.zone_abbr;
        return true;
    }
#elif KORVANE_TIMESTAMPS_TZIF
    if (database_ != nullptr) {
        database_->zone.offsetAt(instant, seconds, abbreviation);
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

#if KORVANE_TIMESTAMPS_TZIF
// A local time placed by the changes around it: skipped where a change
// forward jumps over it, repeated where one back goes over it again. Zones
// change by less than a day, so two days either side hold every candidate.
LocalLookup TimeZone::lookupByChanges(long long local) const {
    LocalLookup result;
    const TzifZone& zone = database_->zone;
    long long at = local - 2 * 86400;
    int before = 0;
    zone.offsetAt(at, before, nullptr);
    long long change = 0;
    while (zone.nextChange(at, change) && change <= local + 2 * 86400) {
        int after = 0;
        zone.offsetAt(change, after, nullptr);
        const long long low = change + (before < after ? before : after);
        const long long high = change + (before < after ? after : before);
        if (local >= low && local < high) {
            result.kind = after > before ? LocalLookup::Kind::skipped : LocalLookup::Kind::repeated;
            result.earlier = local - (before > after ? before : after);
            result.later = local - (before > after ? after : before);
            result.transition = change;
            return result;
        }
        before = after;
        at = change;
    }
    // Else one offset holds: the one in force at the instant it gives.
    int offset = 0;
    zone.offsetAt(local, offset, nullptr);
    for (int tries = 0; tries < 4; ++tries) {
        int there = 0;
        zone.offsetAt(local - offset, there, nullptr);
        if (there == offset) break;
        offset = there;
    }
    result.kind = LocalLookup::Kind::unique;
    result.earlier = local - offset;
    result.later = result.earlier;
    result.transition = result.earlier;
    return result;
}
#endif

LocalLookup TimeZone::lookup(long long local) const {
    LocalLookup result;
#if KORVANE_TIMESTAMPS_TZ_DATABASE
    if (database_ != nullptr) {
        const absl::TimeZone::TimeInfo found =
            database_->zone.At(epochDay + static_cast<absl::civil_diff_t>(local));
        const long long pre = secondsOf(found.pre);
        const long long post = secondsOf(found.post);
        result.kind = found.kind == absl::TimeZone::TimeInfo::UNIQUE ? LocalLookup::Kind::unique
                      : found.kind == absl::TimeZone::TimeInfo::SKIPPED
                          ? LocalLookup::Kind::skipped
                          : LocalLookup::Kind::repeated;
        result.earlier = pre < post ? pre : post;
        result.later = pre < post ? post : pre;
        result.transition = secondsOf(found.trans);
        return result;
    }
#elif KORVANE_TIMESTAMPS_TZIF
    if (database_ != nullptr) return lookupByChanges(local);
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
        absl::TimeZone::CivilTransition transition;
        if (!database_->zone.NextTransition(instantOf(instant), &transition)) return false;
        // The first local time after the change stands for the change's
        // instant, whether the clock went forward or back.
        change = secondsOf(database_->zone.At(transition.to).trans);
        return true;
    }
#elif KORVANE_TIMESTAMPS_TZIF
    if (database_ != nullptr) return database_->zone.nextChange(instant, change);
#else
    static_cast<void>(instant);
    static_cast<void>(change);
#endif
    return false;
}

void ZoneCursor::attachTable() {
    const DayTable* days = table();
    if (days != nullptr) {
        localDays_ = days->byLocalDay.data();
        instantDays_ = days->byInstantDay.data();
        kindOffsets_ = days->offsets.data();
    }
}

// Asked only with the table attached.
const std::string* ZoneCursor::abbreviationOf(std::uint8_t kind) const {
    return &zone_->database_->table.kinds[kind].abbreviation;
}

const DayTable* ZoneCursor::table() const {
    const DayTable& table = zone_->database_->table;
    return table.kinds.empty() ? nullptr : &table;
}

bool ZoneCursor::offsetAt(long long instant, int& seconds, std::string* abbreviation) {
    if (zone_->isFixed()) return zone_->offsetAt(instant, seconds, abbreviation);
    const DayTable* days = table();
    const long long index = DayTable::indexOf(instant);
    if (days == nullptr || index < 0) return zone_->offsetAt(instant, seconds, abbreviation);
    const std::uint8_t kind = days->byInstantDay[static_cast<std::size_t>(index)];
    if (kind == DayTable::mixed) return zone_->offsetAt(instant, seconds, abbreviation);
    seconds = days->kinds[kind].offset;
    if (abbreviation != nullptr) *abbreviation = days->kinds[kind].abbreviation;
    return true;
}

LocalLookup ZoneCursor::lookup(long long local) {
    if (zone_->isFixed()) return zone_->lookup(local);
    const DayTable* days = table();
    const long long index = DayTable::indexOf(local);
    if (days == nullptr || index < 0) return zone_->lookup(local);
    const std::uint8_t kind = days->byLocalDay[static_cast<std::size_t>(index)];
    if (kind == DayTable::mixed) return zone_->lookup(local);
    LocalLookup result;
    result.kind = LocalLookup::Kind::unique;
    result.earlier = local - days->kinds[kind].offset;
    result.later = result.earlier;
    result.transition = result.earlier;
    return result;
}

} // namespace korvane::timestamps
