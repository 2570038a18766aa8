/*
 * Compiles an output format once into a list of pieces, so that each record can be written without
 * strftime. The constructor scans the format; each directive becomes one or more steps, and the
 * text after a step is stored as that step's literal. Along the way it sums the room a line may
 * need and notes which optional fields are read. A format or a record the plan cannot handle goes
 * to strftime whole, never in part, and append() makes that choice for each record.
 */
#include "output_plan.h"

#include <cstring>

#include "digit_pairs.h"
#include "output_steps.h"

namespace parse_date {
namespace {

using namespace output_steps;

using Step = OutputPlan::Step;

// Longer FORMATs go to strftime: what one line can make here stays within
// the room an output sink keeps past its threshold, where append() writes
// it. At most 128 directives of up to 24 bytes, or the FORMAT's own bytes.
constexpr std::size_t ownFormatLimit = 256;
// Raising ownFormatLimit or directiveLimit may need a raise here too: the assertion below stops
// the build when the worst case no longer fits.
constexpr std::size_t lineLimit = 4096;
static_assert(ownFormatLimit / 2 * directiveLimit + slack <= lineLimit, "a line fits the room");

// Fields outside their ranges (never, from an instant's record) go to
// strftime; the weekday and the day of the year count where they are read.
bool inRange(const tm& t, bool weekday, bool dayOfYear) {
    // tm_year counts from 1900, so the bounds stand for the years 0 to 9999. Second 60 is let
    // through for a leap second.
    return t.tm_year >= -1900 && t.tm_year <= 9999 - 1900 && t.tm_mon >= 0 && t.tm_mon < 12 &&
           t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour < 24 && t.tm_min >= 0 &&
           t.tm_min < 60 && t.tm_sec >= 0 && t.tm_sec <= 60 &&
           (!weekday || (t.tm_wday >= 0 && t.tm_wday < 7)) &&
           (!dayOfYear || (t.tm_yday >= 0 && t.tm_yday < 366));
}

} // namespace

OutputPlan::OutputPlan(const std::string& format) : format_(format) {
    // The length limit also keeps positions in literals_ within the 16 bits a Piece has for them:
    // 128 directives add at most 6 literal bytes each, as %c does, or 768.
    own_ = format.size() <= ownFormatLimit && format.find('\0') == std::string::npos;
    for (std::size_t i = 0; own_ && i < format.size(); ++i) {
        const std::size_t start = i;
        while (i < format.size() && format[i] != '%')
            ++i;
        if (i > start) addLiteral(format.data() + start, i - start);
        if (i == format.size()) break;
        // A % at the end is strftime's to write.
        own_ = i + 1 < format.size() && addDirective(format[++i]);
    }
    // Leaves longest_ alone, which stays an upper bound: the three steps and two colons were
    // counted as 11 bytes, the joined clock writes 8.
    joinClocks();
    longest_ += slack;
    // The padding goes in after the last literal, because one added behind it would no longer
    // adjoin the rest of its piece.
    literals_.append(slack, '\0');
    // The strftime path works from format_ alone, so what a partial scan collected is thrown away.
    if (!own_) {
        pieces_.clear();
        literals_.clear();
        readsWeekday_ = readsDayOfYear_ = readsAbbreviation_ = readsEpochSeconds_ = false;
    }
}

// The widest each step writes, for fields of the years 0-9999.
std::size_t widest(Step step) {
    // Sets how far append() grows the buffer, so a new step that can write more than the default
    // needs its own case. The default of 3 covers names like Mon and the day of the year;
    // two-digit fields are merely counted too wide.
    switch (step) {
    case Step::weekdayName:
    case Step::monthName:
        return 9;
    case Step::epochSeconds:
        return 20;
    case Step::abbreviation:
        return directiveLimit;
    case Step::fraction:
        return 9;
    case Step::offset:
        return 7;
    case Step::isoYear:
        return 5;
    case Step::year:
        return 4;
    case Step::clock:
        return 8;
    default:
        return 3;
    }
}

void OutputPlan::add(Step step) {
    // Starts with an empty literal at the store's end, which a following addLiteral extends.
    // "%H:%M" gives hour at 0 with length 1, then minute at 1 with length 0.
    pieces_.push_back({step, static_cast<std::uint16_t>(literals_.size()), 0});
    longest_ += widest(step);
    // These flags decide which fields inRange checks. Week numbers depend on both the weekday and
    // the day of the year, so those steps appear in both lists.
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
    readsEpochSeconds_ = readsEpochSeconds_ || step == Step::epochSeconds;
}

// A piece's literal is the last one stored: it grows at the store's end.
void OutputPlan::addLiteral(const char* text, std::size_t length) {
    // Only text at the very start of a format needs a piece of its own; other text belongs to the
    // step before it.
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
                // The text between the steps must be exactly one colon, so "%H.%M:%S" keeps its
                // three steps.
                return p.length == 1 && literals_[p.at] == ':';
            };
            if (colon(joined[n - 2]) && colon(joined[n - 1])) {
                joined.resize(n - 2);
                // The clock takes over the literal after the seconds. The two colons stay in
                // literals_ with no piece pointing at them, so the other positions remain valid.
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
    case 'a':
        add(Step::weekdayAbbreviation);
        return true;
    case 'A':
        add(Step::weekdayName);
        return true;
    case 'b':
    case 'h':
        add(Step::monthAbbreviation);
        return true;
    case 'B':
        add(Step::monthName);
        return true;
    // Comes out like "Thu Jan  1 00:00:00 1970", with the day padded by a space.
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
    case 'C':
        add(Step::century);
        return true;
    case 'd':
        add(Step::day);
        return true;
    case 'D':
    case 'x':
        add(Step::month);
        addLiteral("/", 1);
        add(Step::day);
        addLiteral("/", 1);
        add(Step::yearOfCentury);
        return true;
    case 'e':
        add(Step::daySpaced);
        return true;
    case 'F':
        add(Step::year);
        addLiteral("-", 1);
        add(Step::month);
        addLiteral("-", 1);
        add(Step::day);
        return true;
    case 'g':
        add(Step::isoYearOfCentury);
        return true;
    case 'G':
        add(Step::isoYear);
        return true;
    case 'H':
        add(Step::hour);
        return true;
    case 'I':
        add(Step::hour12);
        return true;
    case 'j':
        add(Step::dayOfYear);
        return true;
    case 'k':
        add(Step::hourSpaced);
        return true;
    case 'l':
        add(Step::hour12Spaced);
        return true;
    case 'm':
        add(Step::month);
        return true;
    case 'M':
        add(Step::minute);
        return true;
    case 'n':
        addLiteral("\n", 1);
        return true;
    case 'p':
        add(Step::meridiem);
        return true;
    case 'P':
        add(Step::meridiemLower);
        return true;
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
    case 's':
        add(Step::epochSeconds);
        return true;
    case 'S':
        add(Step::second);
        return true;
    case 't':
        addLiteral("\t", 1);
        return true;
    case 'T':
    case 'X':
        add(Step::hour);
        addLiteral(":", 1);
        add(Step::minute);
        addLiteral(":", 1);
        add(Step::second);
        return true;
    case 'u':
        add(Step::weekdayFromMonday);
        return true;
    case 'U':
        add(Step::weekOfYearFromSunday);
        return true;
    case 'V':
        add(Step::isoWeek);
        return true;
    case 'w':
        add(Step::weekday);
        return true;
    case 'W':
        add(Step::weekOfYearFromMonday);
        return true;
    case 'y':
        add(Step::yearOfCentury);
        return true;
    case 'Y':
        add(Step::year);
        return true;
    case 'z':
        add(Step::offset);
        return true;
    case 'Z':
        add(Step::abbreviation);
        return true;
    case 'f':
        add(Step::fraction);
        return true;
    case '%':
        addLiteral("%", 1);
        return true;
    default:
        // Flags, widths, E and O end here as well: in "%-d" the letter seen is '-', so the whole
        // format goes to strftime.
        return false;
    }
}

void OutputPlan::append(std::string& out, const tm& t, const OutputExtras& extras,
                        std::string& scratch) const {
    if (own_) {
        // Written in place: the sink's buffer has room for a line past its
        // threshold, which is more than longest_.
        const std::size_t at = out.size();
        // Grows to the widest possible line, then cuts back to what was written.
        out.resize(at + longest_);
        const char* const end = write(&out[at], t, extras);
        if (end != nullptr) {
            out.resize(static_cast<std::size_t>(end - out.data()));
            return;
        }
        // A null end means a field was out of range. The buffer returns to its old length before
        // strftime appends, or the unused room would stay in the output.
        out.resize(at);
    }
    appendStrftime(out, format_, t, extras, scratch);
}

// The caller provides at least longest_ writable bytes at `at`. Returns the end of the text, or
// null when the record has to go to strftime; the checks come first, so nothing has been written
// then.
char* OutputPlan::write(char* at, const tm& t, const OutputExtras& extras) const {
    if (!own_ || !inRange(t, readsWeekday_, readsDayOfYear_)) return nullptr;
    return writeInRange(at, t, extras);
}

} // namespace parse_date
