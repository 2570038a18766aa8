// The fixed English names and designators, and the two rules that match them.
#ifndef KORVANE_DATE_CALENDAR_NAMES_H
#define KORVANE_DATE_CALENDAR_NAMES_H

#include <stddef.h>
#include <stdint.h>

namespace DateParser {
namespace detail {

// Index order is the stored value: Sunday = 0 for tm_wday, January = 0 for tm_mon.
inline constexpr const char* fullDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
inline constexpr const char* shortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* fullMonthNames[12] = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
inline constexpr const char* shortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 1 means "add 12 to the hour".
inline constexpr const char* meridianNames[2] = {"AM", "PM"};

inline constexpr int noMatch = -1;
inline constexpr int meridianLength = 2;

// The name rule: the index of the first entry whose full, then short, name
// prefixes the input (case-sensitive, byte-exact); the cursor moves past the
// name that matched, or stays and the result is noMatch.
//
// Every short name is three letters, distinct within its table, and begins its
// full name. So the rule reduces to: find the one short name equal to the
// first three input bytes, then take the full name if the input goes on to
// spell it. The short name is found by hashing those three bytes into a
// 16-slot table.

constexpr uint32_t packName(char a, char b, char c) noexcept {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8U |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16U;
}

// The first three input bytes, or 0 (which no name packs to) when the input
// ends sooner; never reads past the terminator.
inline uint32_t packInput(const char* cursor) noexcept {
    if (cursor[0] == '\0' || cursor[1] == '\0') {
        return 0;
    }
    return packName(cursor[0], cursor[1], cursor[2]);
}

struct ShortNameSlots {
    uint32_t key[16] = {};
    unsigned char index[16] = {};
    bool collisionFree = true;
};

// Multiplicative hash; each table's multiplier was searched for so that its
// short names land in distinct slots, which the static_asserts below prove.
constexpr unsigned slotOf(uint32_t key, uint32_t multiplier) noexcept {
    return static_cast<uint32_t>(key * multiplier) >> 28U;
}

template <size_t Count>
constexpr ShortNameSlots makeSlots(const char* const (&names)[Count],
                                   uint32_t multiplier) noexcept {
    ShortNameSlots slots;
    for (size_t i = 0; i < Count; ++i) {
        const uint32_t key = packName(names[i][0], names[i][1], names[i][2]);
        const unsigned slot = slotOf(key, multiplier);
        if (slots.key[slot] != 0) {
            slots.collisionFree = false;
        }
        slots.key[slot] = key;
        slots.index[slot] = static_cast<unsigned char>(i);
    }
    return slots;
}

constexpr uint32_t dayMultiplier = 1261;
constexpr uint32_t monthMultiplier = 26597;
inline constexpr ShortNameSlots daySlots = makeSlots(shortDayNames, dayMultiplier);
inline constexpr ShortNameSlots monthSlots = makeSlots(shortMonthNames, monthMultiplier);
static_assert(daySlots.collisionFree, "day names must hash to distinct slots");
static_assert(monthSlots.collisionFree, "month names must hash to distinct slots");

// A table of names as the matcher reads it: the full names, and the short
// names hashed into slots.
struct CalendarNames {
    const char* const* full;
    ShortNameSlots slots;
    uint32_t multiplier;
};

inline constexpr CalendarNames dayNames = {fullDayNames, daySlots, dayMultiplier};
inline constexpr CalendarNames monthNames = {fullMonthNames, monthSlots, monthMultiplier};

inline int matchCalendarName(const CalendarNames& names, const char*& cursor) noexcept {
    const uint32_t key = packInput(cursor);
    const unsigned slot = slotOf(key, names.multiplier);
    // Empty slots hold key 0, which packInput returns for a too-short input
    // and which no name packs to: both fall out here.
    if (key == 0 || names.slots.key[slot] != key) {
        return noMatch;
    }
    const int index = names.slots.index[slot];
    // The rest of the full name, compared by offset: the short name is
    // taken whole or not at all, and only cursor moves.
    const char* in = cursor + 3;
    const char* rest = names.full[index] + 3;
    unsigned long matched = 0;
    while (rest[matched] != '\0' && in[matched] == rest[matched]) {
        ++matched;
    }
    cursor = in + (rest[matched] == '\0' ? matched : 0);
    return index;
}

// Equal to comparing the whole rest of the input with "AM", then "PM", but
// reads each byte only after the one before it matched, so never past the NUL.
static_assert(meridianNames[0][1] == 'M' && meridianNames[0][2] == '\0' &&
                  meridianNames[1][1] == 'M' && meridianNames[1][2] == '\0',
              "both designators are one letter and 'M'");

inline int matchMeridian(const char* cursor) noexcept {
    const char first = cursor[0];
    if ((first != meridianNames[0][0] && first != meridianNames[1][0]) || cursor[1] != 'M' ||
        cursor[2] != '\0') {
        return noMatch;
    }
    return first == meridianNames[1][0] ? 1 : 0;
}

} // namespace detail
} // namespace DateParser

#endif // KORVANE_DATE_CALENDAR_NAMES_H
