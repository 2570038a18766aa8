// Zones made once and shared: a korvane_ts_zone is immutable, and nothing
// process-wide (TZ) is read or changed to make one.
#include <new>
#include <string>

#include "c_api.h"

namespace api = korvane::timestamps::api;
using korvane::timestamps::TimeZone;

namespace {

// The common ending of both loaders. `zone` is read only when `loaded` is true, and is then moved
// from, so the caller's object is spent. The allocation may throw std::bad_alloc, so calls belong
// inside a try block.
korvane_ts_zone* madeOrRefused(bool loaded, TimeZone& zone, const std::string& name,
                               korvane_ts_error* error) {
    if (!loaded) {
        // The wording depends on the build: without a tz database a name such as Europe/Paris
        // can't load however it is spelled, and the message says so.
        api::fail(error, KORVANE_TS_UNKNOWN_ZONE, 0,
                  TimeZone::hasDatabase()
                      ? "no zone '" + name + "' (UTC, an offset such as +05:30, or a tz database name such as Europe/Paris)"
                      : "no zone '" + name + "': this build reads no tz database, only UTC and offsets such as +05:30");
        return nullptr;
    }
    return new korvane_ts_zone{std::move(zone)};
}

} // namespace

extern "C" {

KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_load(const char* name, size_t length,
                                                     korvane_ts_error* error) {
    if (name == nullptr || length == 0) {
        api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "the zone's name is empty or a null pointer");
        return nullptr;
    }
    try {
        const std::string text(name, length);
        TimeZone zone;
        // A name holding a NUL never reaches load: the test stops first, and the name is reported
        // as an unknown zone, not as a bad argument.
        const bool loaded = text.find('\0') == std::string::npos && TimeZone::load(text, zone);
        return madeOrRefused(loaded, zone, text, error);
    } catch (const std::bad_alloc&) {
        api::fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory loading the zone");
        return nullptr;
    }
}

KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_load_from(const char* folder, size_t folder_length,
                                                          const char* name, size_t length,
                                                          korvane_ts_error* error) {
    if (folder == nullptr || folder_length == 0 || name == nullptr || length == 0) {
        api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                  "the folder and the zone's name must not be empty or null pointers");
        return nullptr;
    }
    try {
        const std::string where(folder, folder_length);
        const std::string text(name, length);
        TimeZone zone;
        // Both strings must be free of NUL bytes before loadFrom runs; otherwise `loaded` stays
        // false and the refusal is the same as for a zone not found.
        const bool loaded = where.find('\0') == std::string::npos &&
                            text.find('\0') == std::string::npos &&
                            TimeZone::loadFrom(where, text, zone);
        // Only a build with a database names the folder in its refusal. Without one, the failure
        // goes on to madeOrRefused, whose message explains that names aren't read at all.
        if (!loaded && TimeZone::hasDatabase()) {
            api::fail(error, KORVANE_TS_UNKNOWN_ZONE, 0,
                      "no zone '" + text + "' in " + where +
                          " (a relative name such as Europe/Paris, of a compiled tz file)");
            return nullptr;
        }
        return madeOrRefused(loaded, zone, text, error);
    } catch (const std::bad_alloc&) {
        api::fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory loading the zone");
        return nullptr;
    }
}

KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_fixed(int32_t seconds_east,
                                                      korvane_ts_error* error) {
    // One second short of a day either way: 19800 (+05:30) passes, 86400 is refused.
    if (seconds_east < -86399 || seconds_east > 86399) {
        api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                  "an offset of " + std::to_string(seconds_east) +
                      " seconds is not within a day (-86399 to 86399)");
        return nullptr;
    }
    return new (std::nothrow) korvane_ts_zone{TimeZone::fixed(seconds_east)};
}

KORVANE_TS_API void korvane_ts_zone_free(korvane_ts_zone* zone) {
    // Calls take the zone by pointer, so free it only after the last call using it has returned.
    // Null is accepted and does nothing.
    delete zone;
}

KORVANE_TS_API int32_t korvane_ts_has_tz_database(void) {
    return TimeZone::hasDatabase() ? 1 : 0;
}

KORVANE_TS_API int32_t korvane_ts_zone_offset_at(const korvane_ts_zone* zone, int64_t unix_seconds,
                                                 int32_t* seconds_east) {
    // There is no error record here, so the status alone tells the reason.
    if (zone == nullptr || seconds_east == nullptr) return KORVANE_TS_BAD_ARGUMENT;
    int offset = 0;
    // The offset goes to a local first, so `*seconds_east` is written only on success and keeps
    // its old value otherwise.
    if (!zone->zone.offsetAt(unix_seconds, offset)) return KORVANE_TS_OUT_OF_RANGE;
    *seconds_east = offset;
    return KORVANE_TS_OK;
}

} // extern "C"
