#include "fast_plan.h"

#include <korvane/format_directives.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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
constexpr const char* fullMonths[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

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

constexpr std::uint64_t byteAt(std::size_t index, unsigned char byte) {
    return static_cast<std::uint64_t>(byte) << (8 * index);
}

// Whether a block's bytes are what their places need. A byte past 0x7F
// after XOR can carry into the next one, which only adds a refusal.
inline bool wordsFit(const FastPlan::Word* word, std::size_t words, const char* at) {
    std::uint64_t wrong = 0;
    for (const FastPlan::Word* const last = word + words; word != last; ++word) {
        const std::uint64_t x = FastPlan::loadLittle(at + word->offset) ^ word->expected;
        wrong |= (x | (x + word->addend)) & word->checked;
    }
    return wrong == 0;
}

// The words over `length` bytes of `expected` (a digit's place holds '0')
// and `addend`: at 0, 8, ... and the last eight bytes; under eight bytes,
// one word whose places are only the first `length`.
std::vector<FastPlan::Word> wordsOver(const unsigned char* expected, const unsigned char* addend,
                                      std::size_t length) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 8 < length; at += 8) {
        starts.push_back(at);
    }
    starts.push_back(length >= 8 ? length - 8 : 0);
    std::vector<FastPlan::Word> words;
    for (const std::size_t at : starts) {
        FastPlan::Word word;
        for (std::size_t b = 0; b < 8 && at + b < length; ++b) {
            word.expected |= byteAt(b, expected[at + b]);
            word.addend |= byteAt(b, addend[at + b]);
            if (addend[at + b] != 0) word.checked |= byteAt(b, 0x80);
        }
        word.offset = static_cast<std::uint8_t>(at);
        words.push_back(word);
    }
    return words;
}

// The value of `width` digits known to be digits.
inline int digitsValue(const char* at, int width) {
    const int first = at[0] - '0';
    switch (width) {
    case 1:
        return first;
    case 2:
        return first * 10 + (at[1] - '0');
    case 3:
        return first * 100 + (at[1] - '0') * 10 + (at[2] - '0');
    default:
        return first * 1000 + (at[1] - '0') * 100 + (at[2] - '0') * 10 + (at[3] - '0');
    }
}

inline bool within(int value, int lowest, int highest) {
    return static_cast<unsigned>(value - lowest) <= static_cast<unsigned>(highest - lowest);
}

// The record's fields the walk writes, held apart from the record until the
// plan has proved the whole stretch: each goes back with a store of its own
// size, which a later load of the record can take straight from the store.
// The last slot takes the numbers the walk reads and drops.
enum FieldIndex : std::uint8_t {
    secondField,
    minuteField,
    hourField,
    dayOfMonthField,
    monthField,
    yearField,
    weekdayField,
    dayOfYearField,
    droppedField,
    fieldCount
};

struct Fields {
    explicit Fields(const tm& t)
        : at{t.tm_sec,  t.tm_min,  t.tm_hour, t.tm_mday, t.tm_mon,
             t.tm_year, t.tm_wday, t.tm_yday, 0} {}

    void writeTo(tm& t) const {
        t.tm_sec = at[secondField];
        t.tm_min = at[minuteField];
        t.tm_hour = at[hourField];
        t.tm_mday = at[dayOfMonthField];
        t.tm_mon = at[monthField];
        t.tm_year = at[yearField];
        t.tm_wday = at[weekdayField];
        t.tm_yday = at[dayOfYearField];
    }

    int at[fieldCount];
};

// Where a store that is the value plus a constant puts it; false for the
// others (12 as 0, the two-digit years, the centuries).
constexpr bool linearStore(Store how, std::uint8_t& field, std::int16_t& delta) {
    delta = 0;
    switch (how) {
    case Store::second:
        field = secondField;
        return true;
    case Store::minute:
        field = minuteField;
        return true;
    case Store::hour:
        field = hourField;
        return true;
    case Store::dayOfMonth:
        field = dayOfMonthField;
        return true;
    case Store::month:
        field = monthField;
        delta = -1;
        return true;
    case Store::dayOfYear:
        field = dayOfYearField;
        delta = -1;
        return true;
    case Store::weekday:
        field = weekdayField;
        return true;
    case Store::discard:
        field = droppedField;
        return true;
    case Store::year:
        field = yearField;
        delta = -1900;
        return true;
    default:
        return false;
    }
}

// The same fields straight in the record, for a path that stores nothing
// until it has proved everything.
KORVANE_TIMESTAMPS_INLINE int& fieldOf(Fields& fields, FieldIndex field) {
    return fields.at[field];
}

KORVANE_TIMESTAMPS_INLINE int& fieldOf(tm& t, FieldIndex field) {
    static int dropped;
    switch (field) {
    case secondField:
        return t.tm_sec;
    case minuteField:
        return t.tm_min;
    case hourField:
        return t.tm_hour;
    case dayOfMonthField:
        return t.tm_mday;
    case monthField:
        return t.tm_mon;
    case yearField:
        return t.tm_year;
    case weekdayField:
        return t.tm_wday;
    case dayOfYearField:
        return t.tm_yday;
    default:
        return dropped;
    }
}

template <typename Record>
KORVANE_TIMESTAMPS_INLINE void store(Store how, int value, Record& record) {
    std::uint8_t field = 0;
    std::int16_t delta = 0;
    if (linearStore(how, field, delta)) {
        if (field != droppedField) fieldOf(record, static_cast<FieldIndex>(field)) = value + delta;
        return;
    }
    int& year = fieldOf(record, yearField);
    switch (how) {
    case Store::hour12:
        fieldOf(record, hourField) = value == 12 ? 0 : value;
        break;
    case Store::yearPivot:
        year = value <= 68 ? 100 + value : value;
        break;
    case Store::yearInCentury:
        year = (year + 1900) / 100 * 100 + value - 1900;
        break;
    case Store::centuryFirst:
        year = value * 100 - 1900;
        break;
    case Store::centuryOfYear:
        year = (year + 1900) % 100 + value * 100 - 1900;
        break;
    default:
        break;
    }
}

bool readsYear(Store how) {
    return how == Store::yearInCentury || how == Store::centuryOfYear;
}

// The fields a store writes, as bits.
unsigned fieldsOf(Store how) {
    std::uint8_t field = 0;
    std::int16_t delta = 0;
    if (linearStore(how, field, delta)) return field == droppedField ? 0U : 1U << field;
    return how == Store::hour12 ? 1U << hourField : 1U << yearField;
}

// The layouts of numbers most blocks have, each read by code of its own
// with every offset a constant: a number's offset in the block, its width
// and how it is stored; the bytes between them are the block's words' to
// check. A block of another layout reads its numbers from the table.
struct LayoutNumber {
    std::uint8_t offset;
    std::uint8_t width;
    Store store;
    std::int16_t lowest;
    std::int16_t highest;
};

struct Layout {
    std::size_t count;
    LayoutNumber at[6];
};

constexpr LayoutNumber year(std::uint8_t offset) {
    return {offset, 4, Store::year, 0, 9999};
}
constexpr LayoutNumber month(std::uint8_t offset) {
    return {offset, 2, Store::month, 1, 12};
}
constexpr LayoutNumber day(std::uint8_t offset) {
    return {offset, 2, Store::dayOfMonth, 1, 31};
}
constexpr LayoutNumber hour(std::uint8_t offset) {
    return {offset, 2, Store::hour, 0, 23};
}
constexpr LayoutNumber hour12(std::uint8_t offset) {
    return {offset, 2, Store::hour12, 1, 12};
}
constexpr LayoutNumber minute(std::uint8_t offset) {
    return {offset, 2, Store::minute, 0, 59};
}
constexpr LayoutNumber second(std::uint8_t offset) {
    return {offset, 2, Store::second, 0, 61};
}

constexpr Layout layouts[] = {
    {6, {year(0), month(5), day(8), hour(11), minute(14), second(17)}}, // 2021-03-07T14:05:09
    {3, {year(0), month(5), day(8)}},                                   // 2021-03-07
    {3, {hour(0), minute(3), second(6)}},                               // 14:05:09
    {3, {hour12(0), minute(3), second(6)}},                             // 02:05:09 (PM)
    {4, {year(1), hour(6), minute(9), second(12)}},                     // /2021:14:05:09
    {3, {month(0), day(3), year(6)}},                                   // 03/07/2021
    {3, {day(0), month(3), year(6)}},                                   // 07.03.2021
    {6, {year(0), month(4), day(6), hour(8), minute(10), second(12)}},  // 20210307140509
    {3, {year(0), month(4), day(6)}},                                   // 20210307
    {2, {hour(0), minute(3)}},                                          // 14:05
    {1, {day(0)}},                                                      // 07/
    {1, {year(0)}},                                                     // 2021
    // Whole stretches with names, a name's three letters counted.
    {5, {day(0), year(7), hour(12), minute(15), second(18)}},  // 07/Mar/2021:14:05:09
    {5, {day(5), year(12), hour(17), minute(20), second(23)}}, // Sun, 07 Mar 2021 14:05:09
    {6, {month(0), day(3), year(6), hour12(11), minute(14), second(17)}}, // 03/07/2021 02:05:09 PM
    {6, {month(0), day(3), year(6), hour(11), minute(14), second(17)}},   // 03/07/2021 14:05:09
    {6, {day(0), month(3), year(6), hour(11), minute(14), second(17)}},   // 07.03.2021 14:05:09
    {4, {day(4), hour(7), minute(10), second(13)}},                       // Mar 07 14:05:09
    {5, {day(8), hour(11), minute(14), second(17), year(20)}}, // Sun Mar 07 14:05:09 2021
    {4, {{5, 1, Store::dayOfMonth, 1, 31}, hour(7), minute(10), second(13)}}, // Mar  7 14:05:09
};
constexpr std::size_t layoutCount = sizeof layouts / sizeof *layouts;

// All numbers are read and checked first, and stored only if all are in
// range: a block the kernel refuses leaves the fields as they were.
template <std::size_t L, typename Record, std::size_t... I>
KORVANE_TIMESTAMPS_INLINE bool readLayout(const char* at, Record& fields,
                                          std::index_sequence<I...>) {
    constexpr const Layout& layout = layouts[L];
    const int values[] = {digitsValue(at + layout.at[I].offset, layout.at[I].width)...};
    if (!(within(values[I], layout.at[I].lowest, layout.at[I].highest) && ...)) return false;
    (store(layout.at[I].store, values[I], fields), ...);
    return true;
}

template <std::size_t L, typename Record>
KORVANE_TIMESTAMPS_INLINE bool readLayout(const char* at, Record& fields) {
    return readLayout<L>(at, fields, std::make_index_sequence<layouts[L].count>());
}

template <typename Record> using LayoutReader = bool (*)(const char*, Record&);

template <typename Record, std::size_t... L>
constexpr std::array<LayoutReader<Record>, sizeof...(L)>
makeLayoutReaders(std::index_sequence<L...>) {
    return {&readLayout<L, Record>...};
}

template <typename Record>
constexpr std::array<LayoutReader<Record>, layoutCount>
    layoutReaders = makeLayoutReaders<Record>(std::make_index_sequence<layoutCount>());

// The layout whose numbers are exactly `numbers`, or -1.
int findLayout(const std::vector<FastPlan::Number>& numbers) {
    for (std::size_t l = 0; l < layoutCount; ++l) {
        const Layout& layout = layouts[l];
        bool same = layout.count == numbers.size();
        for (std::size_t k = 0; same && k < layout.count; ++k) {
            same = layout.at[k].offset == numbers[k].offset &&
                   layout.at[k].width == numbers[k].width && layout.at[k].store == numbers[k].store;
        }
        if (same) return static_cast<int>(l);
    }
    return -1;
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
inline const char* skipBlanks(const char* at) {
    for (;; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte != ' ' && ((byte > ' ' && byte < 127) || byte == 0 || !isBlank(*at))) return at;
    }
}

// The first three bytes of a name, packed; 0, which no name packs to, when
// the text ends sooner. Never reads past the terminator.
constexpr std::uint32_t pack(char a, char b, char c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8U |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16U;
}

inline std::uint32_t packText(const char* at) {
    return at[0] == '\0' || at[1] == '\0' ? 0 : pack(at[0], at[1], at[2]);
}

// A table's short names in 16 slots by a multiplicative hash, so that a name
// is found with one lookup and no branch on which name it is.
struct NameSlots {
    std::uint32_t multiplier = 0;
    std::uint32_t key[16] = {};
    std::uint8_t index[16] = {};
    const char* const* full = nullptr;
    bool distinct = true;

    constexpr unsigned slotOf(std::uint32_t packed) const { return (packed * multiplier) >> 28U; }
};

template <std::size_t Count>
constexpr NameSlots makeSlots(const char* const (&full)[Count], std::uint32_t multiplier) {
    NameSlots slots;
    slots.multiplier = multiplier;
    slots.full = full;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::uint32_t key = pack(full[i][0], full[i][1], full[i][2]);
        const unsigned slot = slots.slotOf(key);
        slots.distinct = slots.distinct && slots.key[slot] == 0;
        slots.key[slot] = key;
        slots.index[slot] = static_cast<std::uint8_t>(i);
    }
    return slots;
}

// Multipliers searched for so that no two names share a slot.
constexpr NameSlots daySlots = makeSlots(fullDays, 1261);
constexpr NameSlots monthSlots = makeSlots(fullMonths, 26597);
static_assert(daySlots.distinct && monthSlots.distinct, "each name has a slot of its own");

// The name the library's rule finds at `at`, and where it ends; -1 when none.
inline int readName(const NameSlots& names, const char*& at) {
    const std::uint32_t key = packText(at);
    const unsigned slot = names.slotOf(key);
    if (key == 0 || names.key[slot] != key) return -1;
    const int index = names.index[slot];
    const char* rest = names.full[index] + 3;
    std::size_t matched = 0;
    while (rest[matched] != '\0' && at[3 + matched] == rest[matched]) {
        ++matched;
    }
    at += 3 + (rest[matched] == '\0' ? matched : 0);
    return index;
}

// A block at its usual width, its numbers at their full width and in range:
// what the walk reads there, number for number. All are checked before any
// is stored, so a block refused leaves the fields as they were.
bool readBlock(const Step& block, const FastPlan::Word* words, const FastPlan::Number* numbers,
               const char* p, const char* end, Fields& t) {
    // Eight bytes from every word's start must lie before `end`.
    const std::ptrdiff_t reach = block.width < 8 ? 8 : block.width;
    if (end - p < reach || !wordsFit(words + block.firstWord, block.words, p)) {
        return false;
    }
    if (block.layout >= 0) {
        return layoutReaders<Fields>[static_cast<unsigned char>(block.layout)](p, t);
    }
    const FastPlan::Number* const held = numbers + block.firstNumber;
    int values[maxBlockNumbers];
    for (std::size_t k = 0; k < block.numbers; ++k) {
        const FastPlan::Number& number = held[k];
        values[k] = digitsValue(p + number.offset, number.width);
        if (!within(values[k], number.lowest, number.highest)) return false;
    }
    for (std::size_t k = 0; k < block.numbers; ++k) {
        const FastPlan::Number& number = held[k];
        if (number.linear) {
            t.at[number.field] = values[k] + number.delta;
        } else {
            store(number.store, values[k], t);
        }
    }
    return true;
}

// A short name at `at`, where the bytes after it are no letter of a full
// name: its index, or -1.
inline int shortName(const NameSlots& names, const char* at) {
    const std::uint32_t key = pack(at[0], at[1], at[2]);
    const unsigned slot = names.slotOf(key);
    return names.key[slot] == key ? names.index[slot] : -1;
}

// The place a fixed-width step's bytes take in a block's words.
void place(const Step& step, std::size_t offset, unsigned char* expected, unsigned char* addend) {
    if (step.kind == Step::Kind::number) {
        for (std::size_t d = 0; d < step.width; ++d) {
            expected[offset + d] = '0';
            addend[offset + d] = 0x76;
        }
    } else {
        expected[offset] = step.kind == Step::Kind::blanks ? static_cast<unsigned char>(' ')
                                                           : static_cast<unsigned char>(step.byte);
        addend[offset] = 0x7F;
    }
}

} // namespace

FastPlan FastPlan::compile(const std::string& stretch, bool meridiemCut) {
    FastPlan plan;
    Compiler compiler(meridiemCut);
    if (stretch.find('\0') != std::string::npos || !compiler.add(stretch.c_str())) return plan;
    const std::vector<Step>& flat = compiler.steps();
    plan.meridiemCut_ = meridiemCut;
    plan.meridiem_ = std::any_of(flat.begin(), flat.end(), [](const Step& step) {
        return step.kind == Step::Kind::meridiem;
    });
    plan.compileIso(flat);
    plan.compileWhole(flat, plan.whole_);
    // A day of the month after blanks, as syslog pads it ("Mar  7"): the
    // blanks take two spaces, the day one digit. The walk would read a
    // second digit, so the byte after the day must be checked as something
    // else: a literal other than a digit, or blanks that do not end it.
    for (std::size_t i = 1; i + 1 < flat.size(); ++i) {
        const Step& next = flat[i + 1];
        const bool nextChecked = (next.kind == Step::Kind::literal && !isDigit(next.byte)) ||
                                 (next.kind == Step::Kind::blanks && i + 2 < flat.size());
        if (flat[i].kind == Step::Kind::number && flat[i].store == Store::dayOfMonth &&
            flat[i - 1].kind == Step::Kind::blanks && nextChecked) {
            std::vector<Step> padded = flat;
            padded[i].width = 1;
            Step space;
            space.kind = Step::Kind::literal;
            space.byte = ' ';
            padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(i), space);
            plan.compileWhole(padded, plan.padded_);
            break;
        }
    }
    // Runs of literals and numbers become blocks, checked a word at a time;
    // blanks stay steps of their own, since how much they take depends on
    // the text.
    for (std::size_t i = 0; i < flat.size();) {
        std::size_t j = i;
        std::size_t bytes = 0;
        std::size_t numbers = 0;
        while (j < flat.size() &&
               (flat[j].kind == Step::Kind::literal || flat[j].kind == Step::Kind::number) &&
               bytes + fixedWidth(flat[j]) <= maxBlockBytes &&
               (flat[j].kind != Step::Kind::number || numbers < maxBlockNumbers)) {
            bytes += fixedWidth(flat[j]);
            if (flat[j].kind == Step::Kind::number) ++numbers;
            ++j;
        }
        if (numbers == 0) {
            plan.steps_.push_back(flat[i]);
            ++i;
            continue;
        }
        Step block;
        block.kind = Step::Kind::block;
        block.width = static_cast<std::uint8_t>(bytes);
        block.count = static_cast<std::uint16_t>(j - i);
        unsigned char expected[maxBlockBytes] = {};
        unsigned char addend[maxBlockBytes] = {};
        std::vector<Number> blockNumbers;
        std::size_t offset = 0;
        for (std::size_t k = i; k < j; ++k) {
            const Step& step = flat[k];
            place(step, offset, expected, addend);
            if (step.kind == Step::Kind::number) {
                Number number;
                number.offset = static_cast<std::uint8_t>(offset);
                number.width = step.width;
                number.store = step.store;
                number.linear = linearStore(step.store, number.field, number.delta);
                number.lowest = step.lowest;
                number.highest = step.highest;
                blockNumbers.push_back(number);
            }
            offset += fixedWidth(step);
        }
        const std::vector<Word> words = wordsOver(expected, addend, bytes);
        block.firstWord = static_cast<std::uint16_t>(plan.words_.size());
        block.words = static_cast<std::uint8_t>(words.size());
        plan.words_.insert(plan.words_.end(), words.begin(), words.end());
        block.layout = static_cast<std::int8_t>(findLayout(blockNumbers));
        block.firstNumber = static_cast<std::uint16_t>(plan.numbers_.size());
        block.numbers = static_cast<std::uint8_t>(blockNumbers.size());
        plan.numbers_.insert(plan.numbers_.end(), blockNumbers.begin(), blockNumbers.end());
        plan.steps_.push_back(block);
        plan.steps_.insert(plan.steps_.end(), flat.begin() + static_cast<std::ptrdiff_t>(i),
                           flat.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
    }
    return plan;
}

// The whole stretch as one block of 19 to 24 bytes, where a blank stands for
// one space: %Y-%m-%d %H:%M:%S's six numbers, whatever one byte between
// them, and literals after them.
void FastPlan::compileIso(const std::vector<Step>& flat) {
    constexpr Store stores[] = {Store::year, Store::month,  Store::dayOfMonth,
                                Store::hour, Store::minute, Store::second};
    constexpr std::size_t offsets[] = {0, 5, 8, 11, 14, 17};
    unsigned char expected[maxBlockBytes] = {};
    unsigned char addend[maxBlockBytes] = {};
    std::size_t offset = 0;
    std::size_t numbers = 0;
    for (const Step& step : flat) {
        if (!hasFixedWidth(step) || offset + fixedWidth(step) > 24) return;
        if (step.kind == Step::Kind::number) {
            if (numbers == 6 || step.store != stores[numbers] || offset != offsets[numbers]) return;
            ++numbers;
        }
        place(step, offset, expected, addend);
        offset += fixedWidth(step);
    }
    // A blank at the end takes what follows it; only before a fixed byte
    // is it one space.
    if (numbers != 6 || offset < 19 || flat.back().kind == Step::Kind::blanks) return;
    std::vector<Word> words = wordsOver(expected, addend, 19);
    words.push_back(wordsOver(expected, addend, offset).back());
    for (std::size_t w = 0; w < 4; ++w) {
        iso_.expected[w] = words[w].expected;
        iso_.addend[w] = words[w].addend;
        iso_.checked[w] = words[w].checked;
    }
#if KORVANE_TIMESTAMPS_SSE2
    iso_.vectors.fill(expected, addend, offset);
#endif
    iso_.width = static_cast<std::uint8_t>(offset);
}

// The whole stretch at its usual width: numbers at their full width, a
// blank as one space, names short, the designator in capitals. Each field
// is stored once (a 12-hour hour then %p), none from the year before, and
// a name is followed by a byte the words check that no full name could
// have next, so the short name is the one the walk takes.
void FastPlan::compileWhole(const std::vector<Step>& flat, Whole& into) {
    Whole whole;
    unsigned char expected[maxBlockBytes] = {};
    unsigned char addend[maxBlockBytes] = {};
    std::vector<Number> numbers;
    unsigned stored = 0;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const Step& step = flat[i];
        const bool lastStep = i + 1 == flat.size();
        std::size_t width = fixedWidth(step);
        unsigned fields = 0;
        switch (step.kind) {
        case Step::Kind::blanks:
            if (lastStep) {
                whole.trailingBlanks = true;
                width = 0;
            }
            break;
        case Step::Kind::literal:
            break;
        case Step::Kind::number: {
            if (readsYear(step.store)) return;
            fields = fieldsOf(step.store);
            Number number;
            number.offset = static_cast<std::uint8_t>(offset);
            number.width = step.width;
            number.store = step.store;
            number.linear = linearStore(step.store, number.field, number.delta);
            number.lowest = step.lowest;
            number.highest = step.highest;
            numbers.push_back(number);
            break;
        }
        case Step::Kind::dayName:
        case Step::Kind::monthName: {
            const Step* next = lastStep ? nullptr : &flat[i + 1];
            const bool nextChecked =
                next != nullptr &&
                ((next->kind == Step::Kind::literal && !(next->byte >= 'a' && next->byte <= 'z')) ||
                 next->kind == Step::Kind::number ||
                 (next->kind == Step::Kind::blanks && i + 2 < flat.size()));
            if (!nextChecked) return;
            width = 3;
            if (step.kind == Step::Kind::dayName) {
                fields = 1U << weekdayField;
                whole.dayName = static_cast<std::int8_t>(offset);
            } else {
                fields = 1U << monthField;
                whole.monthName = static_cast<std::int8_t>(offset);
            }
            break;
        }
        case Step::Kind::meridiem:
            // The hour before it is a 12-hour one, so the rule on it holds.
            if (numbers.empty() || (stored & (1U << hourField)) == 0 ||
                std::none_of(numbers.begin(), numbers.end(),
                             [](const Number& n) { return n.store == Store::hour12; })) {
                return;
            }
            stored &= ~(1U << hourField);
            fields = 1U << hourField;
            width = 2;
            whole.meridiem = static_cast<std::int8_t>(offset);
            break;
        case Step::Kind::block:
            return;
        }
        if ((stored & fields) != 0 || offset + width > maxBlockBytes) return;
        stored |= fields;
        if (step.kind != Step::Kind::dayName && step.kind != Step::Kind::monthName &&
            step.kind != Step::Kind::meridiem && width != 0) {
            place(step, offset, expected, addend);
        }
        offset += width;
    }
    if (offset < 8 || numbers.empty()) return;
    const std::vector<Word> words = wordsOver(expected, addend, offset);
    whole.words = static_cast<std::uint8_t>(words.size());
    std::copy(words.begin(), words.end(), whole.word);
    whole.layout = static_cast<std::int8_t>(findLayout(numbers));
    whole.firstNumber = static_cast<std::uint16_t>(numbers_.size());
    whole.numbers = static_cast<std::uint8_t>(numbers.size());
    numbers_.insert(numbers_.end(), numbers.begin(), numbers.end());
    whole.width = static_cast<std::uint8_t>(offset);
#if KORVANE_TIMESTAMPS_SSE2
    if (offset >= 15 && offset <= 32) {
        whole.vectors.fill(expected, addend, offset);
        whole.vector = true;
    }
#endif
    whole.shape = static_cast<std::int8_t>(findWholeShape(whole));
    whole.reader = readerFor(whole.shape);
    into = whole;
}

#if KORVANE_TIMESTAMPS_SSE2
void FastPlan::VectorCheck::fill(const unsigned char* expected, const unsigned char* addend,
                                 std::size_t width) {
    // A digit's place may be 9 above '0', a literal's none; a name's and a
    // designator's were placed nowhere and may be anything.
    const auto limit = [addend](std::size_t b) {
        return static_cast<unsigned char>(addend[b] == 0x76 ? 9 : addend[b] == 0x7F ? 0 : 0xFF);
    };
    const std::size_t from = tailAt(width);
    for (std::size_t b = 0; b < 16; ++b) {
        head[b] = expected[b];
        headLimit[b] = limit(b);
        tail[b] = expected[from + b];
        tailLimit[b] = limit(from + b);
    }
}

namespace {

KORVANE_TIMESTAMPS_INLINE __m128i loadSixteen(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

} // namespace
#endif

KORVANE_TIMESTAMPS_INLINE bool FastPlan::wholeFits(const Whole& whole, const char* at) {
#if KORVANE_TIMESTAMPS_SSE2
    if (whole.vector) {
        __m128i x;
        __m128i y;
        return whole.vectors.misfits(loadSixteen(at),
                                     loadSixteen(at + VectorCheck::tailAt(whole.width)), x, y) == 0;
    }
#endif
    return wordsFit(whole.word, whole.words, at);
}

namespace {

// The whole stretches of the usual layouts, with their names and designator
// where those layouts have them, so that a reader has every offset as a
// constant: the layout's index, then the offsets of the day's name, the
// month's name and AM/PM, or -1.
struct WholeShape {
    std::size_t layout;
    int dayName;
    int monthName;
    int meridiem;
    int width; // without the blanks that may end it
};

constexpr WholeShape wholeShapes[] = {
    {12, -1, 3, -1, 20},  // 07/Mar/2021:14:05:09
    {13, 0, 8, -1, 25},   // Sun, 07 Mar 2021 14:05:09
    {14, -1, -1, 20, 22}, // 03/07/2021 02:05:09 PM
    {15, -1, -1, -1, 19}, // 03/07/2021 14:05:09
    {16, -1, -1, -1, 19}, // 07.03.2021 14:05:09
    {17, -1, 0, -1, 15},  // Mar 07 14:05:09
    {18, 0, 4, -1, 24},   // Sun Mar 07 14:05:09 2021
    {19, -1, 0, -1, 15},  // Mar  7 14:05:09
};
constexpr int wholeShapeCount = static_cast<int>(sizeof wholeShapes / sizeof *wholeShapes);

#if KORVANE_TIMESTAMPS_SSE2
// A shape's numbers read from its two vectors (its first sixteen bytes and
// its last, XORed with what they must be, so a digit is its value): each
// 16-bit lane of `even` is the two-digit number at an even place, of `odd`
// the one a byte on. Every place and range is a constant of the shape.
struct PairPlace {
    int vector; // 0: the first sixteen bytes, 1: the last
    int parity; // 0: even, 1: odd
    int lane;
};

constexpr PairPlace pairPlace(int offset, int width) {
    if (offset + 1 < 16) return {0, offset % 2, offset / 2};
    const int within = offset - (width - 16);
    return {1, within % 2, within / 2};
}

// The lowest and highest value of every lane of the four pair vectors
// (first even, first odd, last even, last odd); lanes with no number of
// two digits let anything pass.
struct PairLimits {
    std::int16_t lowest[4][8];
    std::int16_t highest[4][8];
    bool used[4];
};

constexpr bool numbersInPairs(const Layout& layout) {
    for (std::size_t k = 0; k < layout.count; ++k) {
        const LayoutNumber& n = layout.at[k];
        if (!(n.width == 2 || (n.width == 4 && n.lowest == 0 && n.highest == 9999))) return false;
    }
    return true;
}

constexpr PairLimits pairLimits(const Layout& layout, int width) {
    PairLimits limits{};
    for (auto& vector : limits.lowest) {
        for (auto& lane : vector)
            lane = -32768;
    }
    for (auto& vector : limits.highest) {
        for (auto& lane : vector)
            lane = 32767;
    }
    for (std::size_t k = 0; k < layout.count; ++k) {
        const LayoutNumber& n = layout.at[k];
        if (n.width != 2) continue;
        const PairPlace place = pairPlace(n.offset, width);
        const int index = place.vector * 2 + place.parity;
        limits.lowest[index][place.lane] = n.lowest;
        limits.highest[index][place.lane] = n.highest;
        limits.used[index] = true;
    }
    return limits;
}

template <int S>
constexpr PairLimits limitsOf = pairLimits(layouts[wholeShapes[S].layout], wholeShapes[S].width);

// The four pair vectors of a shape's two vectors, by their index in
// PairLimits.
struct PairVectors {
    __m128i at[4];
};

// The lanes of pair vector I outside their ranges, as a mask.
template <int S, int I> KORVANE_TIMESTAMPS_INLINE __m128i outside(const PairVectors& pairs) {
    constexpr const PairLimits& l = limitsOf<S>;
    if constexpr (!l.used[I]) {
        return _mm_setzero_si128();
    } else {
        const __m128i low =
            _mm_setr_epi16(l.lowest[I][0], l.lowest[I][1], l.lowest[I][2], l.lowest[I][3],
                           l.lowest[I][4], l.lowest[I][5], l.lowest[I][6], l.lowest[I][7]);
        const __m128i high =
            _mm_setr_epi16(l.highest[I][0], l.highest[I][1], l.highest[I][2], l.highest[I][3],
                           l.highest[I][4], l.highest[I][5], l.highest[I][6], l.highest[I][7]);
        return _mm_or_si128(_mm_cmpgt_epi16(pairs.at[I], high), _mm_cmpgt_epi16(low, pairs.at[I]));
    }
}

// A lane as a template's argument: the intrinsic needs a constant, which an
// unoptimised build does not make of a constexpr local.
template <int Lane> KORVANE_TIMESTAMPS_INLINE int laneOf(__m128i v) {
    return _mm_extract_epi16(v, Lane);
}

// The two-digit number at `Offset` of shape S.
template <int S, int Offset> KORVANE_TIMESTAMPS_INLINE int pairAt(const PairVectors& pairs) {
    constexpr PairPlace place = pairPlace(Offset, wholeShapes[S].width);
    return laneOf<place.lane>(pairs.at[place.vector * 2 + place.parity]);
}

template <int S, std::size_t K> KORVANE_TIMESTAMPS_INLINE int numberAt(const PairVectors& pairs) {
    constexpr LayoutNumber n = layouts[wholeShapes[S].layout].at[K];
    if constexpr (n.width == 4) {
        return pairAt<S, n.offset>(pairs) * 100 + pairAt<S, n.offset + 2>(pairs);
    } else {
        return pairAt<S, n.offset>(pairs);
    }
}

// Every number of shape S, read from the pairs of its two vectors (XORed
// with what they must be, so a digit is its value): false, with nothing
// stored, when one is out of its range.
template <int S, std::size_t... K>
KORVANE_TIMESTAMPS_INLINE bool readPairs(__m128i first, __m128i last, tm& t,
                                         std::index_sequence<K...>) {
    PairVectors pairs;
    FastPlan::pairsOf(first, pairs.at[0], pairs.at[1]);
    FastPlan::pairsOf(last, pairs.at[2], pairs.at[3]);
    const __m128i wrong = _mm_or_si128(_mm_or_si128(outside<S, 0>(pairs), outside<S, 1>(pairs)),
                                       _mm_or_si128(outside<S, 2>(pairs), outside<S, 3>(pairs)));
    if (_mm_movemask_epi8(wrong) != 0) return false;
    (store(layouts[wholeShapes[S].layout].at[K].store, numberAt<S, K>(pairs), t), ...);
    return true;
}
#endif

} // namespace

int FastPlan::findWholeShape(const Whole& whole) {
    for (int s = 0; s < wholeShapeCount; ++s) {
        const WholeShape& shape = wholeShapes[s];
        if (whole.layout == static_cast<int>(shape.layout) && whole.dayName == shape.dayName &&
            whole.monthName == shape.monthName && whole.meridiem == shape.meridiem &&
            whole.width == shape.width) {
            return s;
        }
    }
    return -1;
}

// S, a shape of wholeShapes, gives the names', the designator's and the
// numbers' offsets as constants; -1 reads them from whole.
// Each reader starts a cache line: where one began made RFC 2822's run 1.7
// times as long, with the same instructions.
template <int S>
KORVANE_TIMESTAMPS_LINE_ALIGNED const char*
FastPlan::readWholeAs(const FastPlan& plan, const Whole& whole, const char* at, const char* end,
                      tm& t) {
    constexpr bool known = S >= 0;
    constexpr WholeShape shape = wholeShapes[std::max(S, 0)];
    const int dayName = known ? shape.dayName : whole.dayName;
    const int monthName = known ? shape.monthName : whole.monthName;
    const int meridiem = known ? shape.meridiem : whole.meridiem;
    // What the stretch's other whole form (a padded day) makes of a text
    // this one refuses: each reader tries it, so that a caller makes one
    // call for both.
    const auto otherwise = [&plan, &whole, at, end, &t]() -> const char* {
        return &whole == &plan.whole_ && plan.padded_.reader != nullptr
                   ? plan.padded_.reader(plan, plan.padded_, at, end, t)
                   : nullptr;
    };
#if KORVANE_TIMESTAMPS_SSE2
    constexpr bool inPairs = known && numbersInPairs(layouts[shape.layout]);
    // A shape read in pairs has its width, so its vectors, as constants:
    // each is loaded and XORed once, for the check and for the numbers.
    __m128i first = _mm_setzero_si128();
    __m128i last = _mm_setzero_si128();
    if constexpr (inPairs) {
        constexpr std::size_t tailAt = VectorCheck::tailAt(static_cast<std::size_t>(shape.width));
        if (end - at < shape.width ||
            whole.vectors.misfits(loadSixteen(at), loadSixteen(at + tailAt), first, last) != 0) {
            return otherwise();
        }
    } else if (end - at < whole.width || !wholeFits(whole, at)) {
        return otherwise();
    }
#else
    constexpr bool inPairs = false;
    if (end - at < whole.width || !wholeFits(whole, at)) return otherwise();
#endif
    int weekday = -1;
    int month = -1;
    if (dayName >= 0) {
        weekday = shortName(daySlots, at + dayName);
        if (weekday < 0) return otherwise();
    }
    if (monthName >= 0) {
        month = shortName(monthSlots, at + monthName);
        if (month < 0) return otherwise();
    }
    bool afternoon = false;
    if (meridiem >= 0) {
        const char* designator = at + meridiem;
        if ((designator[0] != 'A' && designator[0] != 'P') || designator[1] != 'M' ||
            (!plan.meridiemCut_ && designator[2] != '\0')) {
            return otherwise();
        }
        afternoon = designator[0] == 'P';
    }
    // The numbers are stored only when all are in range, and then nothing
    // else can fail.
    if constexpr (inPairs) {
#if KORVANE_TIMESTAMPS_SSE2
        if (!readPairs<S>(first, last, t,
                          std::make_index_sequence<layouts[shape.layout].count>())) {
            return otherwise();
        }
#endif
    } else if constexpr (known) {
        if (!readLayout<shape.layout>(at, t)) return otherwise();
    } else if (whole.layout >= 0) {
        if (!layoutReaders<tm>[static_cast<unsigned char>(whole.layout)](at, t)) return otherwise();
    } else {
        const Number* const numbers = plan.numbers_.data() + whole.firstNumber;
        int values[maxBlockNumbers];
        for (std::size_t k = 0; k < whole.numbers; ++k) {
            values[k] = digitsValue(at + numbers[k].offset, numbers[k].width);
            if (!within(values[k], numbers[k].lowest, numbers[k].highest)) return otherwise();
        }
        for (std::size_t k = 0; k < whole.numbers; ++k) {
            store(numbers[k].store, values[k], t);
        }
    }
    if (weekday >= 0) t.tm_wday = weekday;
    if (month >= 0) t.tm_mon = month;
    if (afternoon) t.tm_hour += 12;
    const char* stop = at + whole.width;
    return whole.trailingBlanks ? skipBlanks(stop) : stop;
}

template <std::size_t... S>
FastPlan::Whole::Reader FastPlan::readerFor(int shape, std::index_sequence<S...>) {
    constexpr Whole::Reader readers[] = {&readWholeAs<static_cast<int>(S)>...};
    return shape >= 0 ? readers[shape] : &readWholeAs<-1>;
}

FastPlan::Whole::Reader FastPlan::readerFor(int shape) {
    return readerFor(shape, std::make_index_sequence<wholeShapeCount>());
}

const char* FastPlan::runSteps(const char* at, const char* end, tm& out, bool& refused) const {
    if (steps_.empty()) return nullptr;
    Fields t(out);
    // A step one by one is the walk's own step, so its failure is the
    // walk's, with the fields the walk would have left; but where the
    // library may read a text cut after "AM" or "PM", the plan proves only
    // success.
    const auto fail = [&] {
        if (!meridiem_) {
            t.writeTo(out);
            refused = true;
        }
        return nullptr;
    };
    const char* p = at;
    const Step* const last = steps_.data() + steps_.size();
    for (const Step* step = steps_.data(); step != last;) {
        switch (step->kind) {
        case Step::Kind::block:
            if (readBlock(*step, words_.data(), numbers_.data(), p, end, t)) {
                p += step->width;
                step += 1 + step->count;
            } else {
                ++step; // its steps one by one
            }
            continue;
        case Step::Kind::literal:
            if (*p != step->byte) return fail();
            ++p;
            break;
        case Step::Kind::blanks:
            p = skipBlanks(p);
            break;
        case Step::Kind::number: {
            int value = 0;
            p = readNumber(p, *step, value);
            if (p == nullptr) return fail();
            store(step->store, value, t);
            break;
        }
        case Step::Kind::dayName: {
            const int day = readName(daySlots, p);
            if (day < 0) return fail();
            t.at[weekdayField] = day;
            break;
        }
        case Step::Kind::monthName: {
            const int month = readName(monthSlots, p);
            if (month < 0) return fail();
            t.at[monthField] = month;
            break;
        }
        case Step::Kind::meridiem:
            // Cut, the library's text ends after the first "AM" or "PM",
            // and nothing before it here can be one; uncut, the designator
            // must end the text.
            if ((p[0] != 'A' && p[0] != 'P') || p[1] != 'M' || (!meridiemCut_ && p[2] != '\0') ||
                t.at[hourField] > 11) {
                return nullptr;
            }
            t.at[hourField] += p[0] == 'P' ? 12 : 0;
            p += 2;
            break;
        }
        ++step;
    }
    t.writeTo(out);
    return p;
}

} // namespace korvane::timestamps
