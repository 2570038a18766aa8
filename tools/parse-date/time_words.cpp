#include "time_words.h"

#include <cstring>

namespace parse_date {
namespace {

struct Unit {
    const char* name;
    long long seconds;
};

// journalctl's units, each with its short and long names.
constexpr Unit units[] = {
    {"s", 1},         {"sec", 1},        {"second", 1},   {"seconds", 1},  {"m", 60},
    {"min", 60},      {"minute", 60},    {"minutes", 60}, {"h", 3600},     {"hour", 3600},
    {"hours", 3600},  {"d", 86400},      {"day", 86400},  {"days", 86400}, {"w", 604800},
    {"week", 604800}, {"weeks", 604800},
};

// Digits from `at`, at most 12 of them (a count in seconds past any year a
// bound can name stays far within 64 bits); null when there are none.
const char* readNumber(const char* at, long long& value) {
    value = 0;
    const char* c = at;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (c - at == 12) return nullptr;
        value = value * 10 + (*c - '0');
    }
    return c == at ? nullptr : c;
}

// @EPOCH: seconds since the epoch, optionally negative, with a fraction.
bool readEpochWord(const char* at, TimeWord& word) {
    ExtraFields fields;
    const char* c = korvane::timestamps::readEpoch(at, fields);
    if (c == nullptr) return false;
    if (*c == '.' || *c == ',') {
        c = korvane::timestamps::readFraction(c + 1, fields);
        if (c == nullptr) return false;
    }
    if (*c != '\0') return false;
    word.kind = TimeWord::Kind::instant;
    word.instant = korvane::timestamps::epochInstant(fields);
    return true;
}

} // namespace

bool readTimeWord(const std::string& text, long long now, TimeWord& word, const char*& why) {
    word = TimeWord{};
    const char* c = text.c_str();
    if (*c == '@') {
        why = "is no time: @ takes seconds since the epoch (@1615125909.5)";
        return readEpochWord(c + 1, word);
    }
    constexpr struct {
        const char* name;
        int days;
    } days[] = {{"today", 0}, {"yesterday", -1}, {"tomorrow", 1}};
    for (const auto& day : days) {
        if (text == day.name) {
            word.kind = TimeWord::Kind::midnight;
            word.days = day.days;
            return true;
        }
    }
    if (text == "now") {
        word.kind = TimeWord::Kind::instant;
        word.instant.seconds = now;
        return true;
    }
    if (*c != '-' && *c != '+') return true; // no word: ISO 8601, perhaps
    long long count = 0;
    const char* unit = readNumber(c + 1, count);
    if (unit == nullptr) return true; // "-" and no number: not ours to say
    for (const Unit& u : units) {
        if (std::strcmp(unit, u.name) == 0) {
            word.kind = TimeWord::Kind::instant;
            word.instant.seconds = now + (*c == '-' ? -count : count) * u.seconds;
            return true;
        }
    }
    why = "is no time: a relative time is a number and a unit (-1h, -30min, +2d, -1w)";
    return false;
}

} // namespace parse_date
