#include "fast_plan.h"

#include <korvane/format_directives.h>

#include <cstring>

#include "characters.h"

namespace korvane::timestamps {
namespace {

using Step = FastPlan::Step;
using Store = FastPlan::Store;

// The library's names, in the order whose index it stores. Every short name
// is three letters, distinct in its table, and begins its full name: so the
// first name the library's rule accepts is the one whose short form the text
// starts with, in full when the text goes on to spell it.
constexpr const char* fullDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* fullMonths[12] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

constexpr std::size_t maxBlockBytes = 64;
constexpr std::size_t maxBlockNumbers = 16;

int digitsOf(int highest) {
    int digits = 1;
    for (; highest >= 10; highest /= 10) {
        ++digits;
    }
    return digits;
}

// The walk over one (sub-)format, as the library walks it, into steps. Each
// call has its own year flag, as each of the library's nested calls has.
class Compiler {
  public:
    explicit Compiler(bool meridiemCut) : meridiemCut_(meridiemCut) {}

    bool add(const char* format) {
        namespace lib = DateParser::detail;
        bool yearIsSplit = false;
        for (const char* f = format; *f != '\0';) {
            const auto byte = static_cast<unsigned char>(*f);
            if (byte > 127) return false;
            if (isBlank(*f)) {
                addBlanks();
                ++f;
                continue;
            }
            if (*f != '%') {
                if (!addLiteral(*f)) return false;
                ++f;
                continue;
            }
            char conversion = f[1];
            char modifier = 0;
            f += 2;
            if (conversion == 'E' || conversion == 'O') {
                modifier = conversion;
                conversion = *f++;
            }
            const lib::DirectiveRow* row = lib::findDirective(conversion);
            if (row == nullptr || (modifier != 0 && !lib::acceptsModifier(*row, modifier))) {
                return false;
            }
            switch (row->directive) {
            case lib::Directive::percent:
                if (!addLiteral('%')) return false;
                break;
            case lib::Directive::dayName:
                if (!addStep(Step::Kind::dayName)) return false;
                break;
            case lib::Directive::monthName:
                if (!addStep(Step::Kind::monthName)) return false;
                break;
            case lib::Directive::composite:
                if (!add(lib::subFormats[row->subFormat])) return false;
                break;
            case lib::Directive::whiteSpace:
                addBlanks();
                break;
            case lib::Directive::meridian:
                if (!addStep(Step::Kind::meridiem)) return false;
                meridiemSeen_ = true;
                break;
            case lib::Directive::century:
                if (!addNumber(yearIsSplit ? Store::centuryOfYear : Store::centuryFirst, 0, 99)) {
                    return false;
                }
                yearIsSplit = true;
                break;
            case lib::Directive::twoDigitYear:
                if (!addNumber(yearIsSplit ? Store::yearInCentury : Store::yearPivot, 0, 99)) {
                    return false;
                }
                yearIsSplit = true;
                break;
            case lib::Directive::dayOfMonth:
                if (!addNumber(Store::dayOfMonth, 1, 31)) return false;
                break;
            case lib::Directive::hour24:
                if (!addNumber(Store::hour, 0, 23)) return false;
                break;
            case lib::Directive::hour12:
                if (!addNumber(Store::hour12, 1, 12)) return false;
                break;
            case lib::Directive::dayOfYear:
                if (!addNumber(Store::dayOfYear, 1, 366)) return false;
                break;
            case lib::Directive::minute:
                if (!addNumber(Store::minute, 0, 59)) return false;
                break;
            case lib::Directive::month:
                if (!addNumber(Store::month, 1, 12)) return false;
                break;
            case lib::Directive::second:
                if (!addNumber(Store::second, 0, 61)) return false;
                break;
            case lib::Directive::weekNumber:
                if (!addNumber(Store::discard, 0, 53)) return false;
                break;
            case lib::Directive::weekday:
                if (!addNumber(Store::weekday, 0, 6)) return false;
                break;
            case lib::Directive::year:
                if (!addNumber(Store::year, 0, 9999)) return false;
                break;
            case lib::Directive::invalid:
            case lib::Directive::modifier:
            case lib::Directive::count:
                return false;
            }
        }
        return true;
    }

    std::vector<Step>& steps() { return steps_; }

  private:
    // After %p the library stands at the end of its text, where white space
    // takes nothing: so blanks there are no step.
    void addBlanks() {
        if (meridiemSeen_ || (!steps_.empty() && steps_.back().kind == Step::Kind::blanks)) return;
        Step step;
        step.kind = Step::Kind::blanks;
        steps_.push_back(step);
    }

    // A literal "A" or "P" before %p could be where the cut falls.
    bool addLiteral(char byte) {
        if (byte == 'A' || byte == 'P') literalMeridiemLetter_ = true;
        Step step;
        step.kind = Step::Kind::literal;
        step.byte = byte;
        return add(step);
    }

    bool addStep(Step::Kind kind) {
        if (kind == Step::Kind::meridiem && meridiemCut_ && literalMeridiemLetter_) return false;
        Step step;
        step.kind = kind;
        return add(step);
    }

    bool addNumber(Store store, int lowest, int highest) {
        Step step;
        step.kind = Step::Kind::number;
        step.store = store;
        step.lowest = static_cast<std::int16_t>(lowest);
        step.highest = static_cast<std::int16_t>(highest);
        step.width = static_cast<std::uint8_t>(digitsOf(highest));
        return add(step);
    }

    // Only white space may follow %p.
    bool add(const Step& step) {
        if (meridiemSeen_) return false;
        steps_.push_back(step);
        return true;
    }

    bool meridiemCut_;
    bool meridiemSeen_ = false;
    bool literalMeridiemLetter_ = false;
    std::vector<Step> steps_;
};

// The bytes a step takes when it has its usual width: a literal one, a
// number as many as its largest value has digits, blanks one space.
bool hasFixedWidth(const Step& step) {
    return step.kind == Step::Kind::literal || step.kind == Step::Kind::number ||
           step.kind == Step::Kind::blanks;
}

std::size_t fixedWidth(const Step& step) {
    return step.kind == Step::Kind::number ? step.width : 1;
}

std::uint64_t load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr std::uint64_t everyByte(unsigned char byte) {
    return 0x0101010101010101ULL * byte;
}

// Whether every byte chosen by `digitMask` is an ASCII digit. Added 6, a
// digit's low nibble stays below 16; a carry from the byte beside can only
// refuse a digit, never pass another byte.
bool digitsAt(std::uint64_t word, std::uint64_t digitMask) {
    const std::uint64_t x = word ^ everyByte('0');
    return ((x | (x + everyByte(6))) & everyByte(0xF0) & digitMask) == 0;
}

int digitsValue(const char* at, int width) {
    int value = 0;
    for (int i = 0; i < width; ++i) {
        value = value * 10 + (at[i] - '0');
    }
    return value;
}

void store(Store how, int value, tm& t) {
    switch (how) {
    case Store::second:
        t.tm_sec = value;
        break;
    case Store::minute:
        t.tm_min = value;
        break;
    case Store::hour:
        t.tm_hour = value;
        break;
    case Store::hour12:
        t.tm_hour = value == 12 ? 0 : value;
        break;
    case Store::dayOfMonth:
        t.tm_mday = value;
        break;
    case Store::month:
        t.tm_mon = value - 1;
        break;
    case Store::dayOfYear:
        t.tm_yday = value - 1;
        break;
    case Store::weekday:
        t.tm_wday = value;
        break;
    case Store::discard:
        break;
    case Store::year:
        t.tm_year = value - 1900;
        break;
    case Store::yearPivot:
        t.tm_year = value <= 68 ? 100 + value : value;
        break;
    case Store::yearInCentury:
        t.tm_year = (t.tm_year + 1900) / 100 * 100 + value - 1900;
        break;
    case Store::centuryFirst:
        t.tm_year = value * 100 - 1900;
        break;
    case Store::centuryOfYear:
        t.tm_year = (t.tm_year + 1900) % 100 + value * 100 - 1900;
        break;
    }
}

// The library's number reader: at most as many digits as `highest` has,
// fewer when one more could not stay in range.
const char* readNumber(const char* at, const Step& step, int& value) {
    if (!isDigit(*at)) return nullptr;
    int read = 0;
    int budget = step.highest;
    for (;;) {
        read = read * 10 + (*at - '0');
        ++at;
        budget /= 10;
        if (read * 10 > step.highest || budget == 0 || !isDigit(*at)) break;
    }
    if (read < step.lowest || read > step.highest) return nullptr;
    value = read;
    return at;
}

// Bytes of the text that the walk's white space takes: ASCII letters,
// digits and punctuation never are, whatever the locale.
const char* skipBlanks(const char* at) {
    for (;;) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == ' ') {
            ++at;
        } else if ((byte > ' ' && byte < 127) || byte == 0 || !isBlank(*at)) {
            return at;
        } else {
            ++at;
        }
    }
}

// The name the library's rule finds at `at`, and where it ends; -1 when none.
int readName(const char* const* full, int count, const char*& at) {
    for (int i = 0; i < count; ++i) {
        const char* name = full[i];
        if (at[0] != name[0] || at[1] != name[1] || at[2] != name[2]) continue;
        int length = 3;
        while (name[length] != '\0' && at[length] == name[length]) {
            ++length;
        }
        at += name[length] == '\0' ? length : 3;
        return i;
    }
    return -1;
}

} // namespace

FastPlan FastPlan::compile(const std::string& stretch, bool meridiemCut) {
    FastPlan plan;
    Compiler compiler(meridiemCut);
    if (stretch.find('\0') != std::string::npos || !compiler.add(stretch.c_str())) return plan;
    const std::vector<Step>& flat = compiler.steps();
    plan.meridiemCut_ = meridiemCut;
    // Runs of fixed-width steps become blocks, checked a word at a time.
    // Blanks inside a run stand for one space; a run ends before blanks
    // that nothing fixed follows, whose end depends on the byte after them.
    for (std::size_t i = 0; i < flat.size();) {
        std::size_t j = i;
        std::size_t bytes = 0;
        std::size_t numbers = 0;
        while (j < flat.size() && hasFixedWidth(flat[j]) &&
               bytes + fixedWidth(flat[j]) <= maxBlockBytes &&
               (flat[j].kind != Step::Kind::number || numbers < maxBlockNumbers) &&
               !(flat[j].kind == Step::Kind::blanks &&
                 (j + 1 == flat.size() || !hasFixedWidth(flat[j + 1]) ||
                  flat[j + 1].kind == Step::Kind::blanks))) {
            bytes += fixedWidth(flat[j]);
            if (flat[j].kind == Step::Kind::number) ++numbers;
            ++j;
        }
        if (numbers == 0 || bytes < 3) {
            plan.steps_.push_back(flat[i]);
            ++i;
            continue;
        }
        Step block;
        block.kind = Step::Kind::block;
        block.width = static_cast<std::uint8_t>(bytes);
        block.count = static_cast<std::uint16_t>(j - i);
        block.firstWord = static_cast<std::uint16_t>(plan.words_.size());
        unsigned char expected[maxBlockBytes] = {};
        unsigned char literal[maxBlockBytes] = {};
        unsigned char digit[maxBlockBytes] = {};
        std::vector<Step> held;
        std::size_t offset = 0;
        for (std::size_t k = i; k < j; ++k) {
            Step step = flat[k];
            step.offset = static_cast<std::uint8_t>(offset);
            if (step.kind == Step::Kind::number) {
                for (std::size_t d = 0; d < step.width; ++d) {
                    digit[offset + d] = 0xFF;
                }
            } else {
                expected[offset] = step.kind == Step::Kind::blanks
                                       ? static_cast<unsigned char>(' ')
                                       : static_cast<unsigned char>(step.byte);
                literal[offset] = 0xFF;
            }
            offset += fixedWidth(step);
            held.push_back(step);
        }
        // Words at 0, 8, ... and the last eight bytes; a block under eight
        // bytes is one word whose masks cover only the block.
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at + 8 < bytes; at += 8) {
            starts.push_back(at);
        }
        starts.push_back(bytes >= 8 ? bytes - 8 : 0);
        for (const std::size_t at : starts) {
            unsigned char e[8] = {};
            unsigned char l[8] = {};
            unsigned char d[8] = {};
            for (std::size_t b = 0; b < 8 && at + b < bytes; ++b) {
                e[b] = expected[at + b];
                l[b] = literal[at + b];
                d[b] = digit[at + b];
            }
            Word word;
            std::memcpy(&word.expected, e, 8);
            std::memcpy(&word.literalMask, l, 8);
            std::memcpy(&word.digitMask, d, 8);
            word.offset = static_cast<std::uint8_t>(at);
            plan.words_.push_back(word);
        }
        block.words = static_cast<std::uint8_t>(starts.size());
        plan.steps_.push_back(block);
        plan.steps_.insert(plan.steps_.end(), held.begin(), held.end());
        i = j;
    }
    return plan;
}

const char* FastPlan::run(const char* at, const char* end, tm& out) const {
    if (steps_.empty()) return nullptr;
    tm t = out;
    const char* p = at;
    for (std::size_t i = 0; i < steps_.size();) {
        const Step& step = steps_[i];
        switch (step.kind) {
        case Step::Kind::block: {
            // Eight bytes from every word's start must lie before `end`.
            const std::size_t reach = step.width < 8 ? 8 : step.width;
            bool fits = end - p >= static_cast<std::ptrdiff_t>(reach);
            for (std::size_t w = 0; fits && w < step.words; ++w) {
                const Word& word = words_[step.firstWord + w];
                const std::uint64_t bytes = load(p + word.offset);
                fits = ((bytes ^ word.expected) & word.literalMask) == 0 &&
                       digitsAt(bytes, word.digitMask);
            }
            int values[maxBlockNumbers];
            std::size_t count = 0;
            for (std::size_t k = 1; fits && k <= step.count; ++k) {
                const Step& held = steps_[i + k];
                if (held.kind != Step::Kind::number) continue;
                const int value = digitsValue(p + held.offset, held.width);
                fits = value >= held.lowest && value <= held.highest;
                values[count++] = value;
            }
            if (!fits) {
                ++i; // its steps one by one
                continue;
            }
            // A number at its full width and in range is what the walk reads
            // there; stored only once all are known to be, in the walk's order.
            count = 0;
            for (std::size_t k = 1; k <= step.count; ++k) {
                const Step& held = steps_[i + k];
                if (held.kind == Step::Kind::number) store(held.store, values[count++], t);
            }
            p += step.width;
            i += 1 + step.count;
            continue;
        }
        case Step::Kind::literal:
            if (*p != step.byte) return nullptr;
            ++p;
            break;
        case Step::Kind::blanks:
            p = skipBlanks(p);
            break;
        case Step::Kind::number: {
            int value = 0;
            p = readNumber(p, step, value);
            if (p == nullptr) return nullptr;
            store(step.store, value, t);
            break;
        }
        case Step::Kind::dayName: {
            const int day = readName(fullDays, 7, p);
            if (day < 0) return nullptr;
            t.tm_wday = day;
            break;
        }
        case Step::Kind::monthName: {
            const int month = readName(fullMonths, 12, p);
            if (month < 0) return nullptr;
            t.tm_mon = month;
            break;
        }
        case Step::Kind::meridiem:
            // Cut, the library's text ends after the first "AM" or "PM",
            // and nothing before it here can be one; uncut, the designator
            // must end the text.
            if ((p[0] != 'A' && p[0] != 'P') || p[1] != 'M' || (!meridiemCut_ && p[2] != '\0') ||
                t.tm_hour > 11) {
                return nullptr;
            }
            t.tm_hour += p[0] == 'P' ? 12 : 0;
            p += 2;
            break;
        }
        ++i;
    }
    out = t;
    return p;
}

} // namespace korvane::timestamps
