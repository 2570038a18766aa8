#include "match_finder.h"

#include <korvane/date_parser.h>

#include <cctype>

namespace parse_date {
namespace {

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether a boundary between `a` and `b` would split a number or a word:
// "12021-03-07" holds no date at offset 1, and "14:05:091" no time.
bool sameRun(char a, char b) {
    return (isDigit(a) && isDigit(b)) || (isLetter(a) && isLetter(b));
}

// The first "AM" or "PM" at or after `from`, or `end`.
char* findMeridiem(char* from, char* end) {
    for (char* c = from; c + 1 < end; ++c) {
        if ((c[0] == 'A' || c[0] == 'P') && c[1] == 'M') return c;
    }
    return end;
}

} // namespace

MatchFinder::MatchFinder(const std::string& format, const std::vector<FormatElement>& elements,
                         bool search, bool restAllowed)
    : format_(format), starts_(format, elements), search_(search) {
    if (!elements.empty()) {
        const FormatElement& first = elements.front();
        const char conversion = format[first.end - 1];
        startsWithBlanks_ = first.kind == FormatElement::Kind::whiteSpace ||
                            (first.kind == FormatElement::Kind::directive &&
                             (conversion == 'n' || conversion == 't'));
    }
    for (const FormatElement& e : elements) {
        const char conversion = format[e.end - 1];
        if (e.kind == FormatElement::Kind::directive && (conversion == 'p' || conversion == 'r')) {
            cutAfterMeridiem_ = restAllowed;
        }
    }
}

bool MatchFinder::find(char* line, std::size_t length, const tm& start, Match& match) const {
    char* const end = line + length;
    char* meridiem = nullptr; // the next "AM" or "PM", once looked for
    for (char* at = line;; ++at) {
        if (at == line || (starts_.mayStartAt(*at) && !sameRun(at[-1], *at))) {
            if (parseAt(at, end, start, meridiem, match) &&
                (!search_ || match.end == end || match.end == at ||
                 !sameRun(match.end[-1], *match.end))) {
                return true;
            }
            // Leading white space in FORMAT takes a whole run of it: from
            // any byte of the run up to the first byte after it, the same
            // parse follows, which has just failed. Skipping the run keeps
            // a long one from costing its length at each of its bytes.
            if (startsWithBlanks_ && isBlank(*at)) {
                while (at < end && isBlank(*at)) {
                    ++at;
                }
            }
        }
        if (!search_ || at >= end) return false;
    }
}

// The library reads "AM" or "PM" only as the whole rest of its input, so a
// 12-hour time followed by text is handed over cut after the letters: the
// first pair at or after `at`, then the line as it is.
bool MatchFinder::parseAt(char* at, char* end, const tm& start, char*& meridiem,
                          Match& match) const {
    if (cutAfterMeridiem_) {
        if (meridiem == nullptr || (meridiem < at && meridiem != end)) {
            meridiem = findMeridiem(at, end);
        }
        if (meridiem == end) return false; // no %p can match
        char* const cut = meridiem + 2;
        const char kept = *cut;
        *cut = '\0';
        match.t = start;
        const char* stop = DateParser::windowsStrptime(at, format_.c_str(), &match.t);
        *cut = kept;
        if (stop != nullptr) {
            match.begin = at;
            match.end = stop;
            return true;
        }
    }
    match.t = start;
    const char* stop = DateParser::windowsStrptime(at, format_.c_str(), &match.t);
    if (stop == nullptr) return false;
    match.begin = at;
    match.end = stop;
    return true;
}

} // namespace parse_date
