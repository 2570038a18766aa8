#include "any_case.h"

#include <cstddef>
#include <cstdint>

#include "characters.h"

namespace korvane::timestamps {
namespace {

// The library's names in lower case, in the order of the index it stores.
constexpr const char* days[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                 "thursday", "friday", "saturday"};
constexpr const char* months[12] = {"january", "february", "march",     "april",
                                    "may",     "june",     "july",      "august",
                                    "september", "october", "november", "december"};

constexpr std::uint32_t pack(const char* name) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 8U |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 16U;
}

// Each name's first three letters, packed: every short name is three
// letters, distinct in its table, and begins its full name, so at most one
// fits a text.
template <std::size_t Count> struct ShortNames {
    std::uint32_t key[Count] = {};
};
template <std::size_t Count>
constexpr ShortNames<Count> shortNames(const char* const (&names)[Count]) {
    ShortNames<Count> result;
    for (std::size_t i = 0; i < Count; ++i) {
        result.key[i] = pack(names[i]);
    }
    return result;
}
constexpr ShortNames<7> dayKeys = shortNames(days);
constexpr ShortNames<12> monthKeys = shortNames(months);

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// How many of `name`'s letters the text at `at` spells, in any case.
int spelled(const char* at, const char* name) {
    int i = 0;
    while (name[i] != '\0' && lower(at[i]) == name[i]) {
        ++i;
    }
    return i;
}

// The text's three letters at `at` in lower case, packed; 0, which no name
// packs to, where one is no letter (the terminator included, so nothing
// past it is read).
std::uint32_t packedLetters(const char* at) {
    if (!isLetter(at[0]) || !isLetter(at[1]) || !isLetter(at[2])) return 0;
    const char letters[3] = {lower(at[0]), lower(at[1]), lower(at[2])};
    return pack(letters);
}

template <std::size_t Count>
const char* readName(const char* at, const char* const (&names)[Count],
                     const ShortNames<Count>& keys, int& index) {
    const std::uint32_t key = packedLetters(at);
    for (std::size_t i = 0; i < Count; ++i) {
        if (keys.key[i] != key) continue;
        index = static_cast<int>(i);
        const int rest = spelled(at + 3, names[i] + 3);
        return at + 3 + (names[i][3 + rest] == '\0' ? rest : 0);
    }
    return nullptr;
}

} // namespace

const char* readNameAnyCase(const char* at, bool dayNames, tm& t) {
    return dayNames ? readName(at, days, dayKeys, t.tm_wday)
                    : readName(at, months, monthKeys, t.tm_mon);
}

int meridiemAnyCase(const char* at) {
    const char first = lower(at[0]);
    if ((first != 'a' && first != 'p') || lower(at[1]) != 'm') return 0;
    return first == 'a' ? 1 : 2;
}

bool sameLetterAnyCase(char text, char letter) {
    return isLetter(text) && lower(text) == lower(letter);
}

bool capitalizeZoneWord(char* at) {
    int length = 0;
    while (isLetter(at[length]) && length < 4) {
        ++length;
    }
    const bool word = (length == 1 && lower(at[0]) == 'z') ||
                      (length == 3 && (spelled(at, "utc") == 3 || spelled(at, "gmt") == 3));
    if (!word) return false;
    for (int i = 0; i < length; ++i) {
        at[i] = static_cast<char>(at[i] >= 'a' ? at[i] - 'a' + 'A' : at[i]);
    }
    return true;
}

} // namespace korvane::timestamps
