#include "any_case.h"

#include "characters.h"

namespace korvane::timestamps {
namespace {

// The library's names, in the order of the index it stores.
constexpr const char* days[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                 "thursday", "friday", "saturday"};
constexpr const char* months[12] = {"january", "february", "march",     "april",
                                    "may",     "june",     "july",      "august",
                                    "september", "october", "november", "december"};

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

} // namespace

const char* readNameAnyCase(const char* at, bool dayNames, tm& t) {
    const char* const* names = dayNames ? days : months;
    const int count = dayNames ? 7 : 12;
    // Every short name is three letters, distinct in its table, and begins
    // its full name: at most one name's short form fits.
    for (int i = 0; i < count; ++i) {
        const int letters = spelled(at, names[i]);
        if (letters < 3) continue;
        (dayNames ? t.tm_wday : t.tm_mon) = i;
        return at + (names[i][letters] == '\0' ? letters : 3);
    }
    return nullptr;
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
