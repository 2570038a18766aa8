/*
 * Splits its input into unbroken runs of letters and rewrites each run where it stands: foldCase
 * in the caller's buffer, foldFormatCase in a copy of the format. Both pass their runs to foldRun,
 * so a literal and the text it has to match come out alike.
 */
#include "case_fold.h"

#include <cstring>

#include "characters.h"

namespace korvane::timestamps {
namespace {

// ASCII ranges only, so the locale has no say and bytes past 0x7F pass unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The words the library and the layer read in capitals.
constexpr const char* capitalWords[] = {"AM", "PM", "UTC", "GMT"};

bool isCapitalWord(const char* run, std::size_t length) {
    for (const char* word : capitalWords) {
        // Only a whole run counts: "pm" matches, "pmx" does not. Equal lengths also keep word[i]
        // in bounds below.
        if (std::strlen(word) != length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i) {
            same = upper(run[i]) == word[i];
        }
        if (same) return true;
    }
    return false;
}

// Folds one run of letters; whether a byte changed.
bool foldRun(char* run, std::size_t length) {
    // Decided before the loop, which overwrites the run: "utc" gives "UTC", "mAR" gives "Mar".
    const bool capitals = isCapitalWord(run, length);
    bool changed = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char folded = capitals || i == 0 ? upper(run[i]) : lower(run[i]);
        changed = changed || folded != run[i];
        run[i] = folded;
    }
    return changed;
}

} // namespace

bool foldCase(char* begin, char* end) {
    bool changed = false;
    char* c = begin;
    while (c < end) {
        if (!isLetter(*c)) {
            ++c;
            continue;
        }
        char* run = c;
        while (c < end && isLetter(*c)) {
            ++c;
        }
        // foldRun stands left of || so that it still runs once `changed` is true.
        changed = foldRun(run, static_cast<std::size_t>(c - run)) || changed;
    }
    return changed;
}

std::string foldFormatCase(const std::string& format, const std::vector<FormatElement>& elements) {
    std::string folded = format;
    std::size_t i = 0;
    while (i < elements.size()) {
        // A run of literal letters, as the text's run would be.
        if (elements[i].kind != FormatElement::Kind::literal ||
            !isLetter(format[elements[i].begin])) {
            ++i;
            continue;
        }
        const std::size_t begin = elements[i].begin;
        while (i < elements.size() && elements[i].kind == FormatElement::Kind::literal &&
               isLetter(format[elements[i].begin])) {
            ++i;
        }
        // A directive ends the run, so its own letters are never folded.
        const std::size_t end = i < elements.size() ? elements[i].begin : format.size();
        foldRun(&folded[begin], end - begin);
    }
    return folded;
}

} // namespace korvane::timestamps
