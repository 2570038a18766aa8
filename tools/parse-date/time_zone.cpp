#include "time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "calendar.h"

namespace parse_date {
namespace {

// The folder of the system's tz database, as the C library looks for it.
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

// A file of the database starts with the magic "TZif".
bool isZoneFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char magic[4] = {};
    const bool zone = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "TZif", 4) == 0;
    static_cast<void>(std::fclose(file));
    return zone;
}

long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The C library's answer for `zone` at `instant`: TZ is switched only when
// it names another zone, since each switch reads the zone's file again.
bool askLibrary(const std::string& zone, long long instant, int& offset,
                std::string* abbreviation) {
#if defined(_WIN32)
    static_cast<void>(zone);
    static_cast<void>(instant);
    static_cast<void>(offset);
    static_cast<void>(abbreviation);
    return false; // no tz database: open() accepts UTC alone
#else
    static std::string current;
    if (current != zone) {
        if (::setenv("TZ", zone.c_str(), 1) != 0) return false;
        ::tzset();
        current = zone;
    }
    const auto seconds = static_cast<time_t>(instant);
    if (static_cast<long long>(seconds) != instant) return false; // a 32-bit time_t
    tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return false;
    // Portable where tm_gmtoff is not: the local fields read as UTC, less
    // the instant.
    offset = static_cast<int>(epochSeconds(local) - instant);
    if (abbreviation != nullptr) {
        char name[64];
        const std::size_t length = std::strftime(name, sizeof name, "%Z", &local);
        abbreviation->assign(name, length);
    }
    return true;
#endif
}

} // namespace

bool TimeZone::open(const std::string& name) {
    for (Day& day : days_) {
        day.filled = false;
    }
    if (name == "UTC") {
        name_.clear();
        return true;
    }
    if (!isSafeName(name) || !isZoneFile(databaseFolder() + "/" + name)) return false;
    name_ = name;
    int offset = 0;
    return askLibrary(name_, 0, offset, nullptr);
}

// A day's offsets: one, or two with the second that the change happens at,
// found by bisection. Real zones change at most once a day.
bool TimeZone::fill(Day& day, long long number) {
    const long long first = number * 86400;
    const long long last = first + 86399;
    if (!askLibrary(name_, first, day.before, &day.abbreviationBefore) ||
        !askLibrary(name_, last, day.after, &day.abbreviationAfter)) {
        return false;
    }
    day.change = last + 1;
    if (day.before != day.after || day.abbreviationBefore != day.abbreviationAfter) {
        long long low = first; // has the first offset
        long long high = last; // has the second
        while (high - low > 1) {
            const long long middle = low + (high - low) / 2;
            int offset = 0;
            std::string abbreviation;
            if (!askLibrary(name_, middle, offset, &abbreviation)) return false;
            if (offset == day.before && abbreviation == day.abbreviationBefore) {
                low = middle;
            } else {
                high = middle;
            }
        }
        day.change = high;
    }
    day.number = number;
    day.filled = true;
    return true;
}

bool TimeZone::offsetAt(long long instant, int& seconds, std::string* abbreviation) {
    if (isUtc()) {
        seconds = 0;
        if (abbreviation != nullptr) *abbreviation = "UTC";
        return true;
    }
    const long long number = floorDiv(instant, 86400);
    Day& day = days_[static_cast<unsigned long long>(number) % 64];
    if ((!day.filled || day.number != number) && !fill(day, number)) return false;
    const bool before = instant < day.change;
    seconds = before ? day.before : day.after;
    if (abbreviation != nullptr) {
        *abbreviation = before ? day.abbreviationBefore : day.abbreviationAfter;
    }
    return true;
}

TimeZone::Local TimeZone::instantsOf(long long local, long long instants[2]) {
    // Each offset in force within a day of `local` gives a candidate; those
    // whose local time is `local` are the answer.
    long long candidates[3];
    int count = 0;
    int valid = 0;
    for (const long long around : {local - 86400, local, local + 86400}) {
        int offset = 0;
        if (!offsetAt(around, offset)) return Local::unknown;
        const long long candidate = local - offset;
        bool seen = false;
        for (int i = 0; i < count; ++i) {
            seen = seen || candidates[i] == candidate;
        }
        if (seen) continue;
        candidates[count++] = candidate;
        int check = 0;
        if (!offsetAt(candidate, check)) return Local::unknown;
        if (check == offset) {
            instants[valid < 2 ? valid : 1] = candidate;
            ++valid;
        }
    }
    if (valid == 1) return Local::unique;
    if (valid == 0) {
        if (count < 2) return Local::unknown;
        instants[0] = candidates[0];
        instants[1] = candidates[1];
    }
    if (instants[1] < instants[0]) {
        const long long earlier = instants[1];
        instants[1] = instants[0];
        instants[0] = earlier;
    }
    return valid == 0 ? Local::skipped : Local::repeated;
}

} // namespace parse_date
