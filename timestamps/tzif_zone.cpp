/*
 * Parses a compiled time zone file into a table of dated changes plus an optional yearly rule,
 * then answers what offset holds at an instant and when it next changes. load reads the whole
 * file, checks the header and data block, interprets the footer text, and fills the members at the
 * end. The queries meet in kindAt, which searches the table up to its last change and past it
 * works out the rule's changes for the years around the instant. They need a load that succeeded,
 * since they index kinds_ without checking that it has entries.
 */
#include "tzif_zone.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "calendar.h"

namespace korvane::timestamps {
namespace {

constexpr std::size_t largestFile = 1 << 20; // the largest zone of tzdata is under 4 KiB
constexpr long long day = 86400;

// Big-endian, as TZif stores every number.
std::uint64_t numberAt(const unsigned char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

long long signedAt(const unsigned char* bytes, int size) {
    const std::uint64_t value = numberAt(bytes, size);
    // The 32-bit step carries the sign: bytes ff ff f1 f0 become -3600, where widening the
    // unsigned value directly would give 4294963696.
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<long long>(value);
}

// The six counts of a header, bounded so that any block fits a size_t,
// and the size of the block after it.
struct Header {
    // In the order the file stores them, which the aggregate assignment in readHeader relies on.
    std::size_t utIndicators, standardIndicators, leaps, times, types, characters;

    // With 2 times, 2 types, 8 characters and nothing else, the block is 2*4 + 2 + 12 + 8 = 30
    // bytes with 4-byte times and 38 with 8-byte ones.
    std::size_t blockSize(std::size_t timeSize) const {
        return times * timeSize + times + types * 6 + characters + leaps * (timeSize + 4) +
               standardIndicators + utIndicators;
    }
};

bool readHeader(const std::vector<unsigned char>& file, std::size_t at, Header& header) {
    if (file.size() < at + 44 || file[at] != 'T' || file[at + 1] != 'Z' || file[at + 2] != 'i' ||
        file[at + 3] != 'f') {
        return false;
    }
    // Six 4-byte counts from offset 20 end exactly at 44, the length checked above.
    const unsigned char* counts = file.data() + at + 20;
    constexpr std::uint64_t limits[6] = {256, 256, 100000, 100000, 256, 4096};
    std::size_t values[6];
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint64_t count = numberAt(counts + 4 * i, 4);
        if (count > limits[i]) return false;
        values[i] = static_cast<std::size_t>(count);
    }
    header = {values[0], values[1], values[2], values[3], values[4], values[5]};
    // Without a type there would be no kinds_[0], which kindAt returns for instants before the
    // first change.
    return header.types > 0;
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // The extra byte tells a file of exactly the limit, which passes, from a longer one, which
    // fills the buffer and is refused below.
    bytes.resize(largestFile + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    static_cast<void>(std::fclose(file));
    bytes.resize(got);
    return got <= largestFile;
}

// The parts of a POSIX TZ string ("CET-1CEST,M3.5.0,M10.5.0/3"), each
// moving `at` past what it read; false on anything else.
bool readName(const char*& at, const char* end, std::string& name) {
    const char* begin = at;
    // The quoted form allows signs and digits: "<+03>-3" gives the name +03 and leaves `at` on
    // "-3". A missing '>' or an empty "<>" fails.
    if (at < end && *at == '<') {
        ++begin;
        while (++at < end && *at != '>') {
        }
        if (at == end) return false;
        name.assign(begin, at);
        ++at;
        return !name.empty();
    }
    while (at < end && ((*at >= 'A' && *at <= 'Z') || (*at >= 'a' && *at <= 'z'))) {
        ++at;
    }
    name.assign(begin, at);
    return name.size() >= 3;
}

bool readNumber(const char*& at, const char* end, int digits, long long& value) {
    const char* begin = at;
    value = 0;
    // Stops after `digits` digits, so the value cannot overflow; a further digit stays unread and
    // fails whatever the caller expects next.
    while (at < end && at - begin < digits && *at >= '0' && *at <= '9') {
        value = value * 10 + (*at++ - '0');
    }
    return at != begin;
}

// [+-]hh[:mm[:ss]], hours up to 167 (the TZif version 3 extension).
bool readTime(const char*& at, const char* end, long long& seconds) {
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) negative = *at++ == '-';
    long long hours = 0;
    long long minutes = 0;
    long long rest = 0;
    if (!readNumber(at, end, 3, hours) || hours > 167) return false;
    if (at < end && *at == ':') {
        ++at;
        if (!readNumber(at, end, 2, minutes) || minutes > 59) return false;
        if (at < end && *at == ':') {
            ++at;
            if (!readNumber(at, end, 2, rest) || rest > 59) return false;
        }
    }
    seconds = hours * 3600 + minutes * 60 + rest;
    // The sign covers the whole time, so it is applied last: "-1:30" is -5400, not -3600 + 1800.
    if (negative) seconds = -seconds;
    return true;
}

bool readRule(const char*& at, const char* end, TzifZone::Rule& rule) {
    long long number = 0;
    if (at < end && *at == 'J') {
        ++at;
        rule.day = TzifZone::Rule::Day::julianNoLeap;
        if (!readNumber(at, end, 3, number) || number < 1 || number > 365) return false;
        rule.number = static_cast<int>(number);
    } else if (at < end && *at == 'M') {
        ++at;
        rule.day = TzifZone::Rule::Day::monthWeekDay;
        long long week = 0;
        long long weekday = 0;
        // The order of the tests matters: `at == end` guards each read of a dot, and `*at++` steps
        // past the dot before the next number is read.
        if (!readNumber(at, end, 2, number) || number < 1 || number > 12 || at == end ||
            *at++ != '.' || !readNumber(at, end, 1, week) || week < 1 || week > 5 || at == end ||
            *at++ != '.' || !readNumber(at, end, 1, weekday) || weekday > 6) {
            return false;
        }
        rule.month = static_cast<int>(number);
        rule.week = static_cast<int>(week);
        rule.weekday = static_cast<int>(weekday);
    } else {
        rule.day = TzifZone::Rule::Day::zeroBased;
        if (!readNumber(at, end, 3, number) || number > 365) return false;
        rule.number = static_cast<int>(number);
    }
    // Without a "/time" part the change comes at 02:00 local time.
    rule.time = 7200;
    if (at < end && *at == '/') {
        ++at;
        return readTime(at, end, rule.time);
    }
    return true;
}

// The day a rule names in `year`, in days since 1970-01-01.
long long dayOf(long long year, const TzifZone::Rule& rule) {
    const long long january = daysSinceEpochByArithmetic(year, 1, 1);
    switch (rule.day) {
    case TzifZone::Rule::Day::julianNoLeap:
        // February 29 is never counted: day 60 is March 1 in every year.
        return january + rule.number - 1 + (isLeapYear(year) && rule.number >= 60 ? 1 : 0);
    case TzifZone::Rule::Day::zeroBased:
        // Here February 29 does count: number 59 is February 29 in a leap year and March 1 in
        // others, and 365 in a common year runs on to the next January 1.
        return january + rule.number;
    case TzifZone::Rule::Day::monthWeekDay:
        break;
    }
    const int first = weekdayOf(year, rule.month, 1);
    // First the weekday's first date in the month, then whole weeks. For M10.5.0 in 2024, October
    // 1 is a Tuesday (2), so the date is 1 + 5 + 28 = 34; the loop takes it back to 27, the last
    // Sunday. The largest possible date is 35, so one step back is enough.
    int date = 1 + (rule.weekday - first + 7) % 7 + (rule.week - 1) * 7;
    while (date > daysInMonth(year, rule.month)) {
        date -= 7;
    }
    return daysSinceEpochByArithmetic(year, rule.month, date);
}

long long yearOf(long long instant) {
    // Past some 30,000 years either way the calendar's arithmetic would
    // overflow; the rule there is the same as at its edge.
    constexpr long long edge = 1000000000000LL;
    const std::tm record = recordOf(std::min(std::max(instant, -edge), edge));
    return static_cast<long long>(record.tm_year) + 1900;
}

} // namespace

bool TzifZone::load(const std::string& path) {
    std::vector<unsigned char> file;
    Header header{};
    if (!readFile(path, file) || !readHeader(file, 0, header)) return false;
    // Version 2 and later repeat the data with 64-bit times, then a footer.
    const bool wide = file[4] >= '2';
    std::size_t at = 44;
    std::size_t timeSize = 4;
    if (wide) {
        // The first block is skipped by its own counts with 4-byte times; `header` is then
        // overwritten with the counts of the second.
        at += header.blockSize(4);
        if (!readHeader(file, at, header)) return false;
        at += 44;
        timeSize = 8;
    }
    // The pointers below and the loops over them rely on this check that the whole block is
    // present. Leap seconds and indicators count towards its size but are not read.
    if (file.size() < at + header.blockSize(timeSize)) return false;
    const unsigned char* times = file.data() + at;
    const unsigned char* indices = times + header.times * timeSize;
    const unsigned char* types = indices + header.times;
    const unsigned char* characters = types + header.types * 6;

    std::vector<Kind> kinds;
    std::vector<int> kindOfType; // equal types are one kind
    // Returns the index of an equal kind or appends a new one. Type 0 goes in first and so stays
    // kinds_[0], and a footer kind that matches a type shares its index.
    const auto kindIndex = [&kinds](const Kind& kind) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (kinds[k].offset == kind.offset && kinds[k].daylight == kind.daylight &&
                kinds[k].abbreviation == kind.abbreviation) {
                return static_cast<int>(k);
            }
        }
        kinds.push_back(kind);
        return static_cast<int>(kinds.size() - 1);
    };
    for (std::size_t t = 0; t < header.types; ++t) {
        const unsigned char* type = types + t * 6;
        Kind kind;
        kind.offset = static_cast<int>(signedAt(type, 4));
        kind.daylight = type[4] != 0;
        const std::size_t name = type[5];
        if (name >= header.characters || kind.offset <= -day || kind.offset >= day) return false;
        // Stops at the end of the table too, in case the last abbreviation has no NUL.
        for (std::size_t c = name; c < header.characters && characters[c] != '\0'; ++c) {
            kind.abbreviation += static_cast<char>(characters[c]);
        }
        kindOfType.push_back(kindIndex(kind));
    }
    std::vector<Change> changes;
    for (std::size_t i = 0; i < header.times; ++i) {
        const long long instant = signedAt(times + i * timeSize, static_cast<int>(timeSize));
        // Instants must strictly increase, because the binary searches in kindAt and nextChange
        // need changes_ sorted.
        if (indices[i] >= header.types || (!changes.empty() && instant <= changes.back().instant)) {
            return false;
        }
        changes.push_back({instant, kindOfType[indices[i]]});
    }

    bool hasRule = false;
    bool ruleDaylight = false;
    int standard = 0;
    int daylight = 0;
    Rule start;
    Rule end;
    at += header.blockSize(timeSize);
    if (wide && at < file.size() && file[at] == '\n') {
        const char* text = reinterpret_cast<const char*>(file.data()) + at + 1;
        const char* last = reinterpret_cast<const char*>(file.data()) + file.size();
        const char* close = std::find(text, last, '\n');
        // A footer that opens with a newline must also close with one; a file cut short inside it
        // is refused.
        if (close == last) return false;
        if (close != text) { // an empty footer: no rule past the last change
            const char* p = text;
            Kind standardKind;
            long long offset = 0;
            if (!readName(p, close, standardKind.abbreviation) || !readTime(p, close, offset)) {
                return false;
            }
            standardKind.offset = static_cast<int>(-offset); // POSIX counts west
            standard = kindIndex(standardKind);
            if (p != close) {
                Kind daylightKind;
                daylightKind.daylight = true;
                if (!readName(p, close, daylightKind.abbreviation)) return false;
                // Daylight time defaults to one hour ahead of standard: "CET-1CEST" has offset
                // -3600, so this gives 7200 seconds east. An explicit offset replaces it and has
                // its sign turned in the same way.
                long long daylightOffset = -(offset - 3600);
                if (p != close && *p != ',') {
                    if (!readTime(p, close, daylightOffset)) return false;
                    daylightOffset = -daylightOffset;
                }
                daylightKind.offset = static_cast<int>(daylightOffset);
                // A daylight name must bring both its rules, and nothing may follow the second.
                if (p == close || *p++ != ',' || !readRule(p, close, start) || p == close ||
                    *p++ != ',' || !readRule(p, close, end) || p != close) {
                    return false;
                }
                daylight = kindIndex(daylightKind);
                ruleDaylight = true;
            }
            hasRule = true;
        }
    }
    // Nothing below can return false, so a refused file leaves the earlier zone untouched.
    kinds_ = std::move(kinds);
    changes_ = std::move(changes);
    hasRule_ = hasRule;
    ruleDaylight_ = ruleDaylight;
    standard_ = standard;
    daylight_ = daylight;
    start_ = start;
    end_ = end;
    return true;
}

// Both callers check ruleDaylight_ first; without it daylight_ and the two rules hold just their
// defaults.
void TzifZone::ruleChanges(long long year, std::vector<Change>& changes) const {
    changes.clear();
    const int standardOffset = kinds_[static_cast<std::size_t>(standard_)].offset;
    const int daylightOffset = kinds_[static_cast<std::size_t>(daylight_)].offset;
    // The neighbouring years are needed because a rule's time may reach days past New Year, and
    // because daylight time south of the equator, in force in January, began the year before.
    for (long long y = year - 1; y <= year + 1; ++y) {
        // Each change is at a local time of the clock in force before it.
        changes.push_back({dayOf(y, start_) * day + start_.time - standardOffset, daylight_});
        // For "CET-1CEST,M3.5.0,M10.5.0/3" in 2024, the start is March 31 02:00 less 3600 and the
        // end October 27 03:00 less 7200, both 01:00 UTC.
        changes.push_back({dayOf(y, end_) * day + end_.time - daylightOffset, standard_});
    }
    // Stable, so changes at one instant keep the order they were added. With "EST5EDT,0/0,J365/25"
    // each year's end falls on the next year's start; the end sorts first, the start has the last
    // word, and daylight time runs on.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.instant < b.instant; });
}

// The reference points into kinds_, so it holds until the next successful load.
const TzifZone::Kind& TzifZone::kindAt(long long instant) const {
    // Finds the first change later than `instant`, so a change already holds at its own instant.
    const auto after = std::upper_bound(
        changes_.begin(), changes_.end(), instant,
        [](long long value, const Change& change) { return value < change.instant; });
    // The rule holds from the last change on; type 0 before the first.
    if (after != changes_.end() || !hasRule_) {
        if (after == changes_.begin()) return kinds_.front();
        return kinds_[static_cast<std::size_t>((after - 1)->kind)];
    }
    if (!ruleDaylight_) return kinds_[static_cast<std::size_t>(standard_)];
    std::vector<Change> changes;
    ruleChanges(yearOf(instant), changes);
    // Stands when all the listed changes are still to come.
    int kind = standard_;
    for (const Change& change : changes) {
        if (change.instant > instant) break;
        kind = change.kind;
    }
    return kinds_[static_cast<std::size_t>(kind)];
}

void TzifZone::offsetAt(long long instant, int& seconds, std::string* abbreviation) const {
    const Kind& kind = kindAt(instant);
    seconds = kind.offset;
    if (abbreviation != nullptr) *abbreviation = kind.abbreviation;
}

bool TzifZone::nextChange(long long instant, long long& change) const {
    const auto differs = [](const Kind& a, const Kind& b) {
        return a.offset != b.offset || a.daylight != b.daylight || a.abbreviation != b.abbreviation;
    };
    auto next =
        std::upper_bound(changes_.begin(), changes_.end(), instant,
                         [](long long value, const Change& c) { return value < c.instant; });
    for (; next != changes_.end(); ++next) {
        // Table entries that alter nothing visible are passed over: the kind one second before is
        // compared with the kind the entry brings.
        if (differs(kindAt(next->instant - 1), kinds_[static_cast<std::size_t>(next->kind)])) {
            change = next->instant;
            return true;
        }
    }
    if (!hasRule_ || !ruleDaylight_) return false;
    // The rule takes over at the last table change, so its earlier changes must not be reported.
    const long long from = changes_.empty() ? instant : std::max(instant, changes_.back().instant);
    std::vector<Change> changes;
    // A rule changes the clock twice a year; one whose two changes fall at
    // the same instant (daylight time all year) never does.
    for (long long year = yearOf(from), last = year + 2; year <= last; ++year) {
        ruleChanges(year, changes);
        for (const Change& c : changes) {
            if (c.instant <= from) continue;
            // Asks kindAt rather than reading c.kind, since another change at the same instant may
            // override this one.
            if (differs(kindAt(c.instant - 1), kindAt(c.instant))) {
                change = c.instant;
                return true;
            }
        }
    }
    return false;
}

} // namespace korvane::timestamps
