#include "zone_names.h"

#if KORVANE_TIMESTAMPS_TZ_DATABASE || KORVANE_TIMESTAMPS_TZIF
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#endif

namespace korvane::timestamps {

#if KORVANE_TIMESTAMPS_TZ_DATABASE || KORVANE_TIMESTAMPS_TZIF
namespace {

// Names a text may repeat on every line: a hit takes the lock and a lookup,
// no allocation. Names the database lacks are remembered too, up to a bound,
// so that a column of garbage cannot grow the table without end.
constexpr std::size_t unknownNamesKept = 1024;

struct Registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<const TimeZone>, std::less<>> zones;
    std::size_t unknown = 0;
};

Registry& registry() {
    static Registry* const kept = new Registry; // never destroyed: zones outlive every parse
    return *kept;
}

} // namespace

const TimeZone* zoneNamed(const char* name, std::size_t length) {
    const std::string_view key(name, length);
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    const auto found = r.zones.find(key);
    if (found != r.zones.end()) return found->second.get();
    auto zone = std::make_unique<TimeZone>();
    if (!TimeZone::load(std::string(key), *zone)) {
        if (r.unknown < unknownNamesKept) {
            ++r.unknown;
            r.zones.emplace(std::string(key), nullptr);
        }
        return nullptr;
    }
    const TimeZone* kept = zone.get();
    r.zones.emplace(std::string(key), std::move(zone));
    return kept;
}

std::string nameOfZone(const TimeZone* zone) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    for (const auto& [name, kept] : r.zones) {
        if (kept.get() == zone && zone != nullptr) return name;
    }
    return {};
}

#else

// Without the tz database no name names a zone (and no lock is needed: the
// Windows builds' threads model has none).
const TimeZone* zoneNamed(const char*, std::size_t) {
    return nullptr;
}

std::string nameOfZone(const TimeZone*) {
    return {};
}

#endif

} // namespace korvane::timestamps
