#include "output_plan.h"

#include <cstring>

#include "digit_pairs.h"

namespace parse_date {
namespace {

using Step = OutputPlan::Step;

// Longer FORMATs go to strftime: what one line can make here stays within
// the buffer append() writes it in.
constexpr std::size_t ownFormatLimit = 256;
constexpr std::size_t lineLimit = 4096;
// The widest a directive writes: %c, or %Z's abbreviation, which is longer
// only in a zone no database has; a longer one goes to strftime.
constexpr std::size_t directiveLimit = 24;

// Names in sixteen bytes each, copied whole and cut to their length: the
// line's room has the slack.
struct Name {
    char text[16];
    std::size_t length;
};

constexpr Name weekdayNames[7] = {{"Sunday", 6},   {"Monday", 6}, {"Tuesday", 7},
                                  {"Wednesday", 9}, {"Thursday", 8}, {"Friday", 6},
                                  {"Saturday", 8}};
constexpr Name monthNames[12] = {{"January", 7},   {"February", 8}, {"March", 5},
                                 {"April", 5},     {"May", 3},      {"June", 4},
                                 {"July", 4},      {"August", 6},   {"September", 9},
                                 {"October", 7},   {"November", 8}, {"December", 8}};
// What write() may put down past a line's last byte.
constexpr std::size_t slack = 16;

inline char* putName(char* c, const Name& name, std::size_t length) {
    std::memcpy(c, name.text, sizeof name.text);
    return c + length;
}

// Two digits of 0-99, or more digits of a larger value, as %d writes it.
inline char* putTwo(char* c, int value) {
    if (value >= 0 && value < 100) return putDigitPair(c, value);
    char digits[12];
    int n = 0;
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *c++ = '-';
    while (n > 0) *c++ = digits[--n];
    return c;
}

// A blank for the tens of a value below 10, as %e and %k write it.
inline char* putSpaced(char* c, int value) {
    if (value >= 0 && value < 10) {
        c[0] = ' ';
        c[1] = static_cast<char>('0' + value);
        return c + 2;
    }
    return putTwo(c, value);
}

// As many digits as the value has, and a minus sign: %Y, %G, %C, %s.
inline char* putNumber(char* c, long long value) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    while (magnitude >= 100) {
        const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        digits[n++] = digitPairTable.at[pair + 1];
        digits[n++] = digitPairTable.at[pair];
    }
    if (magnitude >= 10) {
        const auto pair = static_cast<std::size_t>(magnitude) * 2;
        digits[n++] = digitPairTable.at[pair + 1];
        digits[n++] = digitPairTable.at[pair];
    } else {
        digits[n++] = static_cast<char>('0' + magnitude);
    }
    if (value < 0) *c++ = '-';
    while (n > 0) *c++ = digits[--n];
    return c;
}

// `value` in at least `width` digits, zeros first.
inline char* putPadded(char* c, unsigned long long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < width) digits[n++] = '0';
    while (n > 0) *c++ = digits[--n];
    return c;
}

inline char* putText(char* c, const char* text, std::size_t length) {
    std::memcpy(c, text, length);
    return c + length;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The ISO 8601 week and its year of a date, from its year, its day of the
// year and its weekday: week 1 holds the year's first Thursday.
void isoWeekOf(int year, int dayOfYear, int weekday, int& week, int& weekYear) {
    const int fromMonday = (weekday + 6) % 7;
    week = (dayOfYear - fromMonday + 10) / 7;
    weekYear = year;
    // The weekday of January 1 (0 for Monday), and whether its year has 53
    // weeks: it starts on a Thursday, or a leap year on a Wednesday.
    const int januaryFirst = ((fromMonday - dayOfYear) % 7 + 7) % 7;
    const auto longYear = [](int first, bool leap) { return first == 3 || (leap && first == 2); };
    if (week < 1) {
        const int previous = year - 1;
        const int days = isLeap(previous) ? 366 : 365;
        const int previousFirst = ((januaryFirst - days) % 7 + 7) % 7;
        week = longYear(previousFirst, isLeap(previous)) ? 53 : 52;
        weekYear = previous;
    } else if (week == 53 && !longYear(januaryFirst, isLeap(year))) {
        week = 1;
        weekYear = year + 1;
    }
}

// Fields outside their ranges (never, from an instant's record) go to
// strftime; the weekday and the day of the year count where they are read.
bool inRange(const tm& t, bool weekday, bool dayOfYear) {
    return t.tm_year >= -1900 && t.tm_year <= 9999 - 1900 && t.tm_mon >= 0 && t.tm_mon < 12 &&
           t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour < 24 &&
           t.tm_min >= 0 && t.tm_min < 60 && t.tm_sec >= 0 && t.tm_sec <= 60 &&
           (!weekday || (t.tm_wday >= 0 && t.tm_wday < 7)) &&
           (!dayOfYear || (t.tm_yday >= 0 && t.tm_yday < 366));
}

} // namespace

OutputPlan::OutputPlan(const std::string& format) : format_(format) {
    own_ = format.size() <= ownFormatLimit && format.find('\0') == std::string::npos;
    for (std::size_t i = 0; own_ && i < format.size(); ++i) {
        const std::size_t start = i;
        while (i < format.size() && format[i] != '%') ++i;
        if (i > start) addLiteral(format.data() + start, i - start);
        if (i == format.size()) break;
        // A % at the end is strftime's to write.
        own_ = i + 1 < format.size() && addDirective(format[++i]);
    }
    joinClocks();
    longest_ += slack;
    literals_.append(slack, '\0');
    if (!own_) {
        pieces_.clear();
        literals_.clear();
        readsWeekday_ = readsDayOfYear_ = readsAbbreviation_ = false;
    }
}

// The widest each step writes, for fields of the years 0-9999.
std::size_t widest(Step step) {
    switch (step) {
    case Step::weekdayName:
    case Step::monthName: return 9;
    case Step::epochSeconds: return 20;
    case Step::abbreviation: return directiveLimit;
    case Step::fraction: return 9;
    case Step::offset: return 7;
    case Step::isoYear: return 5;
    case Step::year: return 4;
    case Step::clock: return 8;
    default: return 3;
    }
}

void OutputPlan::add(Step step) {
    pieces_.push_back({step, static_cast<std::uint16_t>(literals_.size()), 0});
    longest_ += widest(step);
    readsWeekday_ = readsWeekday_ || step == Step::weekdayName ||
                    step == Step::weekdayAbbreviation || step == Step::weekdayFromMonday ||
                    step == Step::weekday || step == Step::weekOfYearFromSunday ||
                    step == Step::weekOfYearFromMonday || step == Step::isoWeek ||
                    step == Step::isoYear || step == Step::isoYearOfCentury;
    readsDayOfYear_ = readsDayOfYear_ || step == Step::dayOfYear ||
                      step == Step::weekOfYearFromSunday || step == Step::weekOfYearFromMonday ||
                      step == Step::isoWeek || step == Step::isoYear ||
                      step == Step::isoYearOfCentury;
    readsAbbreviation_ = readsAbbreviation_ || step == Step::abbreviation;
}

// A piece's literal is the last one stored: it grows at the store's end.
void OutputPlan::addLiteral(const char* text, std::size_t length) {
    if (pieces_.empty()) {
        pieces_.push_back({Step::literal, static_cast<std::uint16_t>(literals_.size()), 0});
    }
    pieces_.back().length = static_cast<std::uint16_t>(pieces_.back().length + length);
    literals_.append(text, length);
    longest_ += length;
}

// %H:%M:%S, the commonest run of directives, as one step.
void OutputPlan::joinClocks() {
    std::vector<Piece> joined;
    for (const Piece& piece : pieces_) {
        const std::size_t n = joined.size();
        if (piece.step == Step::second && n >= 2 && joined[n - 2].step == Step::hour &&
            joined[n - 1].step == Step::minute) {
            const auto colon = [this](const Piece& p) {
                return p.length == 1 && literals_[p.at] == ':';
            };
            if (colon(joined[n - 2]) && colon(joined[n - 1])) {
                joined.resize(n - 2);
                joined.push_back({Step::clock, piece.at, piece.length});
                continue;
            }
        }
        joined.push_back(piece);
    }
    pieces_ = joined;
}

// The directives of the "C" locale, the composite ones as what they stand
// for there; false for any other letter.
bool OutputPlan::addDirective(char letter) {
    switch (letter) {
    case 'a': add(Step::weekdayAbbreviation); return true;
    case 'A': add(Step::weekdayName); return true;
    case 'b':
    case 'h': add(Step::monthAbbreviation); return true;
    case 'B': add(Step::monthName); return true;
    case 'c':
        add(Step::weekdayAbbreviation);
        addLiteral(" ", 1);
        add(Step::monthAbbreviation);
        addLiteral(" ", 1);
        add(Step::daySpaced);
        addLiteral(" ", 1);
        add(Step::hour);
        addLiteral(":", 1);
        add(Step::minute);
        addLiteral(":", 1);
        add(Step::second);
        addLiteral(" ", 1);
        add(Step::year);
        return true;
    case 'C': add(Step::century); return true;
    case 'd': add(Step::day); return true;
    case 'D':
    case 'x':
        add(Step::month);
        addLiteral("/", 1);
        add(Step::day);
        addLiteral("/", 1);
        add(Step::yearOfCentury);
        return true;
    case 'e': add(Step::daySpaced); return true;
    case 'F':
        add(Step::year);
        addLiteral("-", 1);
        add(Step::month);
        addLiteral("-", 1);
        add(Step::day);
        return true;
    case 'g': add(Step::isoYearOfCentury); return true;
    case 'G': add(Step::isoYear); return true;
    case 'H': add(Step::hour); return true;
    case 'I': add(Step::hour12); return true;
    case 'j': add(Step::dayOfYear); return true;
    case 'k': add(Step::hourSpaced); return true;
    case 'l': add(Step::hour12Spaced); return true;
    case 'm': add(Step::month); return true;
    case 'M': add(Step::minute); return true;
    case 'n': addLiteral("\n", 1); return true;
    case 'p': add(Step::meridiem); return true;
    case 'P': add(Step::meridiemLower); return true;
    case 'r':
        add(Step::hour12);
        addLiteral(":", 1);
        add(Step::minute);
        addLiteral(":", 1);
        add(Step::second);
        addLiteral(" ", 1);
        add(Step::meridiem);
        return true;
    case 'R':
        add(Step::hour);
        addLiteral(":", 1);
        add(Step::minute);
        return true;
    case 's': add(Step::epochSeconds); return true;
    case 'S': add(Step::second); return true;
    case 't': addLiteral("\t", 1); return true;
    case 'T':
    case 'X':
        add(Step::hour);
        addLiteral(":", 1);
        add(Step::minute);
        addLiteral(":", 1);
        add(Step::second);
        return true;
    case 'u': add(Step::weekdayFromMonday); return true;
    case 'U': add(Step::weekOfYearFromSunday); return true;
    case 'V': add(Step::isoWeek); return true;
    case 'w': add(Step::weekday); return true;
    case 'W': add(Step::weekOfYearFromMonday); return true;
    case 'y': add(Step::yearOfCentury); return true;
    case 'Y': add(Step::year); return true;
    case 'z': add(Step::offset); return true;
    case 'Z': add(Step::abbreviation); return true;
    case 'f': add(Step::fraction); return true;
    case '%': addLiteral("%", 1); return true;
    default: return false;
    }
}

void OutputPlan::append(std::string& out, const tm& t, const OutputExtras& extras,
                        std::string& scratch) const {
    // A FORMAT of up to 256 bytes makes at most 128 directives of up to 24
    // bytes, or its own bytes.
    static_assert(ownFormatLimit / 2 * directiveLimit <= lineLimit, "a line fits the buffer");
    char text[lineLimit];
    const char* const end = write(text, t, extras);
    if (end == nullptr) {
        appendStrftime(out, format_, t, extras, scratch);
        return;
    }
    out.append(text, static_cast<std::size_t>(end - text));
}

char* OutputPlan::write(char* at, const tm& t, const OutputExtras& extras) const {
    if (!own_ || !inRange(t, readsWeekday_, readsDayOfYear_)) return nullptr;
    return writeInRange(at, t, extras);
}

char* OutputPlan::writeInRange(char* at, const tm& fields, const OutputExtras& extras) const {
    if (readsAbbreviation_ && extras.abbreviation.size() > directiveLimit) return nullptr;
    // Copies the bytes written cannot be taken to overwrite: the compiler
    // reads them once, not after every byte.
    const tm t = fields;
    const Piece* const first = pieces_.data();
    const Piece* const end = first + pieces_.size();
    const char* const literals = literals_.data();
    const Instant instant = extras.instant;
    const int zoneOffset = extras.offset;
    char* c = at;
    const int year = t.tm_year + 1900;
    int isoWeek = 0;
    int isoYear = 0;
    for (const Piece* next = first; next != end; ++next) {
        const Piece piece = *next;
        switch (piece.step) {
        case Step::literal:
            break;
        case Step::clock:
            c = putDigitPair(c, t.tm_hour);
            *c++ = ':';
            c = putDigitPair(c, t.tm_min);
            *c++ = ':';
            c = putDigitPair(c, t.tm_sec);
            break;
        case Step::weekdayName:
            c = putName(c, weekdayNames[t.tm_wday], weekdayNames[t.tm_wday].length);
            break;
        case Step::weekdayAbbreviation:
            c = putName(c, weekdayNames[t.tm_wday], 3);
            break;
        case Step::monthName:
            c = putName(c, monthNames[t.tm_mon], monthNames[t.tm_mon].length);
            break;
        case Step::monthAbbreviation:
            c = putName(c, monthNames[t.tm_mon], 3);
            break;
        case Step::century:
            c = putNumber(c, year / 100);
            break;
        case Step::day:
            c = putTwo(c, t.tm_mday);
            break;
        case Step::daySpaced:
            c = putSpaced(c, t.tm_mday);
            break;
        case Step::isoYear:
        case Step::isoYearOfCentury:
        case Step::isoWeek:
            if (isoWeek == 0) isoWeekOf(year, t.tm_yday, t.tm_wday, isoWeek, isoYear);
            c = piece.step == Step::isoWeek   ? putTwo(c, isoWeek)
                : piece.step == Step::isoYear ? putNumber(c, isoYear)
                                              : putTwo(c, (isoYear % 100 + 100) % 100);
            break;
        case Step::hour:
            c = putTwo(c, t.tm_hour);
            break;
        case Step::hourSpaced:
            c = putSpaced(c, t.tm_hour);
            break;
        case Step::hour12:
            c = putTwo(c, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
            break;
        case Step::hour12Spaced:
            c = putSpaced(c, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
            break;
        case Step::dayOfYear:
            c = putPadded(c, static_cast<unsigned>(t.tm_yday + 1), 3);
            break;
        case Step::month:
            c = putTwo(c, t.tm_mon + 1);
            break;
        case Step::minute:
            c = putTwo(c, t.tm_min);
            break;
        case Step::meridiem:
            c = putText(c, t.tm_hour < 12 ? "AM" : "PM", 2);
            break;
        case Step::meridiemLower:
            c = putText(c, t.tm_hour < 12 ? "am" : "pm", 2);
            break;
        case Step::second:
            c = putTwo(c, t.tm_sec);
            break;
        case Step::weekdayFromMonday:
            *c++ = static_cast<char>('0' + (t.tm_wday == 0 ? 7 : t.tm_wday));
            break;
        case Step::weekOfYearFromSunday:
            c = putTwo(c, (t.tm_yday + 7 - t.tm_wday) / 7);
            break;
        case Step::weekday:
            *c++ = static_cast<char>('0' + t.tm_wday);
            break;
        case Step::weekOfYearFromMonday:
            c = putTwo(c, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7);
            break;
        case Step::yearOfCentury:
            c = putTwo(c, year % 100);
            break;
        case Step::year:
            if (year >= 1000) {
                c = putDigitPair(putDigitPair(c, year / 100), year % 100);
            } else {
                c = putNumber(c, year);
            }
            break;
        case Step::epochSeconds:
            c = putNumber(c, instant.seconds);
            break;
        case Step::offset: {
            const int magnitude = zoneOffset < 0 ? -zoneOffset : zoneOffset;
            *c++ = zoneOffset < 0 ? '-' : '+';
            c = putDigitPair(putDigitPair(c, magnitude / 3600), magnitude / 60 % 60);
            // An offset with seconds (read as -01:30:30) keeps them.
            if (magnitude % 60 != 0) c = putTwo(c, magnitude % 60);
            break;
        }
        case Step::abbreviation:
            c = putText(c, extras.abbreviation.data(), extras.abbreviation.size());
            break;
        case Step::fraction:
            if (instant.fractionDigits == 0) {
                *c++ = '0';
            } else {
                c = putPadded(c, instant.fraction, instant.fractionDigits);
            }
            break;
        }
        // The store has the slack after its last literal too.
        if (piece.length <= slack) {
            std::memcpy(c, literals + piece.at, slack);
        } else {
            std::memcpy(c, literals + piece.at, piece.length);
        }
        c += piece.length;
    }
    return c;
}

} // namespace parse_date
