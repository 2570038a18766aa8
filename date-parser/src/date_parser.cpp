#include "korvane/date_parser.h"

#include "calendar_names.h"
#include "compiler_hints.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::expectTrue;
using detail::readNumberField;
using detail::WhiteSpace;

// Which modifiers each directive accepts. A modifier only decides whether the
// directive is allowed; it never changes what the directive does.
constexpr unsigned acceptsE = 1U;
constexpr unsigned acceptsO = 2U;

struct ModifierTable {
    unsigned char accepted[256] = {};
};

constexpr ModifierTable makeModifierTable() noexcept {
    ModifierTable table;
    const auto set = [&table](const char* conversions, unsigned modifiers) {
        for (const char* c = conversions; *c != '\0'; ++c) {
            table.accepted[static_cast<unsigned char>(*c)] = static_cast<unsigned char>(modifiers);
        }
    };
    set("CcXxY", acceptsE);
    set("deHIMmSUWw", acceptsO);
    set("%y", acceptsE | acceptsO);
    return table;
}

constexpr ModifierTable modifierTable = makeModifierTable();

// Every directive the format can ask for, in one list so that the enum and
// the code that dispatches on it cannot drift apart. Directives with the same
// effect share an entry; `invalid` is every byte that is no directive.
#define KORVANE_DATE_DIRECTIVES(X)                                                                 \
    X(invalid)                                                                                     \
    X(modifierE)                                                                                   \
    X(modifierO)                                                                                   \
    X(percent)                                                                                     \
    X(dayName)                                                                                     \
    X(monthName)                                                                                   \
    X(century)                                                                                     \
    X(dateAndTime)                                                                                 \
    X(monthDayYear)                                                                                \
    X(dayOfMonth)                                                                                  \
    X(hour24)                                                                                      \
    X(hour12)                                                                                      \
    X(dayOfYear)                                                                                   \
    X(minute)                                                                                      \
    X(month)                                                                                       \
    X(whiteSpace)                                                                                  \
    X(meridian)                                                                                    \
    X(hourMinute)                                                                                  \
    X(time12)                                                                                      \
    X(second)                                                                                      \
    X(time24)                                                                                      \
    X(weekNumber)                                                                                  \
    X(weekday)                                                                                     \
    X(year)                                                                                        \
    X(twoDigitYear)

enum class Directive : unsigned char {
#define KORVANE_DATE_ENUMERATOR(name) name,
    KORVANE_DATE_DIRECTIVES(KORVANE_DATE_ENUMERATOR)
#undef KORVANE_DATE_ENUMERATOR
};

struct DirectiveTable {
    Directive of[256] = {};
};

constexpr DirectiveTable makeDirectiveTable() noexcept {
    DirectiveTable table;
    const auto set = [&table](const char* conversions, Directive directive) {
        for (const char* c = conversions; *c != '\0'; ++c) {
            table.of[static_cast<unsigned char>(*c)] = directive;
        }
    };
    set("E", Directive::modifierE);
    set("O", Directive::modifierO);
    set("%", Directive::percent);
    set("aA", Directive::dayName);
    set("bBh", Directive::monthName);
    set("C", Directive::century);
    set("c", Directive::dateAndTime);
    set("Dx", Directive::monthDayYear);
    set("de", Directive::dayOfMonth);
    set("Hk", Directive::hour24);
    set("Il", Directive::hour12);
    set("j", Directive::dayOfYear);
    set("M", Directive::minute);
    set("m", Directive::month);
    set("nt", Directive::whiteSpace);
    set("p", Directive::meridian);
    set("R", Directive::hourMinute);
    set("r", Directive::time12);
    set("S", Directive::second);
    set("TX", Directive::time24);
    set("UW", Directive::weekNumber);
    set("w", Directive::weekday);
    set("Y", Directive::year);
    set("y", Directive::twoDigitYear);
    return table;
}

constexpr DirectiveTable directiveTable = makeDirectiveTable();

const char* skipSpace(const char* in, WhiteSpace isSpace) noexcept {
    while (isSpace(*in)) {
        ++in;
    }
    return in;
}

constexpr int fullYear(const tm& t) noexcept {
    return t.tm_year + 1900;
}
inline void setFullYear(tm& t, int year) noexcept {
    t.tm_year = year - 1900;
}

// The century replaces only the century of a year this call already split.
void storeCentury(tm& t, bool& yearIsSplit, int century) noexcept {
    if (yearIsSplit) {
        setFullYear(t, fullYear(t) % 100 + century * 100);
    } else {
        setFullYear(t, century * 100);
        yearIsSplit = true;
    }
}

// A two-digit year keeps the century of a year this call already split (even
// one before 1900); otherwise 69-99 are 19xx and 00-68 are 20xx.
void storeTwoDigitYear(tm& t, bool& yearIsSplit, int year) noexcept {
    if (yearIsSplit) {
        setFullYear(t, fullYear(t) / 100 * 100 + year);
    } else {
        setFullYear(t, year <= 68 ? 2000 + year : 1900 + year);
        yearIsSplit = true;
    }
}

// "AM" or "PM" must be the whole rest of the input, and the hour already in
// the record must be a 12-hour one. Index 1, "PM", adds 12.
KORVANE_DATE_INLINE const char* readMeridian(const char* in, tm& t) noexcept {
    const int meridian = detail::matchMeridian(in);
    if (meridian == detail::noMatch || t.tm_hour > 11) {
        return nullptr;
    }
    t.tm_hour += 12 * meridian;
    return in + detail::meridianLength;
}

// GCC and clang (clang-cl too) can jump through a table of label addresses. After each
// directive the walk then branches on the next format byte straight to the
// code for a literal, a directive or the end, and on each conversion byte
// straight to the directive's code, instead of testing and switching; that
// dispatch is most of what a walk costs. Defining KORVANE_DATE_LABEL_TABLE as
// 0 selects the portable switches, which the test suite also runs.
#if !defined(KORVANE_DATE_LABEL_TABLE)
#if KORVANE_DATE_GNU_EXTENSIONS
#define KORVANE_DATE_LABEL_TABLE 1
#else
#define KORVANE_DATE_LABEL_TABLE 0
#endif
#endif
#if KORVANE_DATE_LABEL_TABLE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

// Grammar: format := { white-space | literal | '%' [ 'E' | 'O' ] conversion }
// Each call, the nested ones of composite directives included, has its own
// yearIsSplit, so a nested two-digit year never combines with an outer one.
//
// A format byte is tested for the end, then for white space, then for '%'.
// Only '%' can be both white space and a directive's start, and no locale in
// practice makes it white space, so the walk is built for the locale's answer
// and only `PercentIsSpace` walks test it.
//
// Each walk checks its arguments and reads the locale itself, so that the
// public function is one jump and the classifier never leaves registers.
// Composite directives re-enter the same way: within one call the locale
// does not change, so they read the same table.
template <bool PercentIsSpace>
KORVANE_DATE_NOINLINE const char* walk(const char* in, const char* fmt, tm* record) noexcept {
    if (in == nullptr || fmt == nullptr || record == nullptr) return nullptr;
    const WhiteSpace isSpace;
    if (!PercentIsSpace && isSpace('%')) return walk<true>(in, fmt, record);
    tm& t = *record;
    bool yearIsSplit = false;
#if KORVANE_DATE_GNU_EXTENSIONS
    // Only %C and %y touch it: kept in memory, it spares every call the save
    // and restore of one more register.
    __asm__("" : : "r"(&yearIsSplit) : "memory");
#endif
    int n = 0;
    unsigned char conversion = 0;
#if KORVANE_DATE_LABEL_TABLE
    // clang-format off
    // (it would read "&&label" after a macro as a logical and)
    // All tables in one object, so that every dispatch needs one base address.
#define KORVANE_DATE_ONE(name) +1
    constexpr int directiveCount = 0 KORVANE_DATE_DIRECTIVES(KORVANE_DATE_ONE);
#undef KORVANE_DATE_ONE
    struct LabelTable {
        const void* element[256];
        DirectiveTable directives;
        const void* code[directiveCount];
        detail::DigitValues digits;
    };
#define KORVANE_DATE_LITERALS_2 &&literal, &&literal,
#define KORVANE_DATE_LITERALS_4 KORVANE_DATE_LITERALS_2 KORVANE_DATE_LITERALS_2
#define KORVANE_DATE_LITERALS_8 KORVANE_DATE_LITERALS_4 KORVANE_DATE_LITERALS_4
#define KORVANE_DATE_LITERALS_16 KORVANE_DATE_LITERALS_8 KORVANE_DATE_LITERALS_8
#define KORVANE_DATE_LITERALS_32 KORVANE_DATE_LITERALS_16 KORVANE_DATE_LITERALS_16
#define KORVANE_DATE_LITERALS_64 KORVANE_DATE_LITERALS_32 KORVANE_DATE_LITERALS_32
#define KORVANE_DATE_LABEL_ADDRESS(name) &&run_##name,
    static const LabelTable labels = {
        {// 0x00: the terminator; 0x25: '%'; every other byte is a literal.
         &&formatEnd, KORVANE_DATE_LITERALS_32 KORVANE_DATE_LITERALS_4 // 0x01-0x24
         &&directive,                                                  // 0x25
         KORVANE_DATE_LITERALS_2 KORVANE_DATE_LITERALS_8 KORVANE_DATE_LITERALS_16   // 0x26-0x3F
         KORVANE_DATE_LITERALS_64 KORVANE_DATE_LITERALS_64 KORVANE_DATE_LITERALS_64}, // 0x40-0xFF
        directiveTable,
        {KORVANE_DATE_DIRECTIVES(KORVANE_DATE_LABEL_ADDRESS)},
        detail::digitValues};
#undef KORVANE_DATE_LABEL_ADDRESS
#undef KORVANE_DATE_LITERALS_64
#undef KORVANE_DATE_LITERALS_32
#undef KORVANE_DATE_LITERALS_16
#undef KORVANE_DATE_LITERALS_8
#undef KORVANE_DATE_LITERALS_4
#undef KORVANE_DATE_LITERALS_2
    // Held in a register for the whole walk; left to itself the compiler
    // recomputes the address before every jump.
    const LabelTable* table = &labels;
    __asm__("" : "+r"(table));
    const detail::DigitValues& digits = table->digits;
#define KORVANE_DATE_NEXT() goto* table->element[static_cast<unsigned char>(*fmt)]
#define KORVANE_DATE_RUN(conversionByte)                                                           \
    goto* table->code[static_cast<unsigned char>(table->directives.of[conversionByte])]
    // clang-format on
#else
    Directive directive = Directive::invalid;
    const detail::DigitValues& digits = detail::digitValues;
#define KORVANE_DATE_NEXT() goto element
#define KORVANE_DATE_RUN(conversionByte)                                                           \
    do {                                                                                           \
        directive = directiveTable.of[conversionByte];                                             \
        goto dispatch;                                                                             \
    } while (false)
#endif

    KORVANE_DATE_NEXT();

#if !KORVANE_DATE_LABEL_TABLE
element:
    switch (*fmt) {
    case '\0':
        goto formatEnd;
    case '%':
        goto directive;
    default:
        goto literal;
    }

dispatch:
    switch (directive) {
#define KORVANE_DATE_CASE(name)                                                                    \
    case Directive::name:                                                                          \
        goto run_##name;
        KORVANE_DATE_DIRECTIVES(KORVANE_DATE_CASE)
#undef KORVANE_DATE_CASE
    }
    KORVANE_DATE_UNREACHABLE();
#endif

formatEnd:
    return in;

directive:
    if (PercentIsSpace) goto literal;
    conversion = static_cast<unsigned char>(fmt[1]);
    fmt += 2;
    KORVANE_DATE_RUN(conversion);

literal:
    conversion = static_cast<unsigned char>(*fmt);
    if (isSpace(static_cast<char>(conversion))) {
        in = skipSpace(in, isSpace);
        ++fmt;
        KORVANE_DATE_NEXT();
    }
    // The terminator never equals a literal: this stops at the input's end.
    if (static_cast<unsigned char>(*in) != conversion) return nullptr;
    ++in;
    ++fmt;
    // After a literal the next byte is tested in place: a literal is mostly
    // followed by a directive, and predicted tests cost the processor less
    // than a second jump through the table.
    if (expectTrue(*fmt == '%')) goto directive;
    if (*fmt == '\0') goto formatEnd;
    goto literal;

    // One modifier at most: the table accepts no 'E' or 'O' after one, and no
    // NUL, so the format's terminator is never passed. A modifier only decides
    // whether the directive is allowed, then it runs as without.
run_modifierE:
    conversion = static_cast<unsigned char>(*fmt++);
    if ((modifierTable.accepted[conversion] & acceptsE) == 0) return nullptr;
    KORVANE_DATE_RUN(conversion);
run_modifierO:
    conversion = static_cast<unsigned char>(*fmt++);
    if ((modifierTable.accepted[conversion] & acceptsO) == 0) return nullptr;
    KORVANE_DATE_RUN(conversion);
run_percent:
    if (*in != '%') return nullptr;
    ++in;
    KORVANE_DATE_NEXT();
run_dayName:
    n = detail::matchDayName(in);
    if (n == detail::noMatch) return nullptr;
    t.tm_wday = n;
    KORVANE_DATE_NEXT();
run_monthName:
    n = detail::matchMonthName(in);
    if (n == detail::noMatch) return nullptr;
    t.tm_mon = n;
    KORVANE_DATE_NEXT();
run_century:
    if (!readNumberField<0, 99>(in, n, digits)) return nullptr;
    storeCentury(t, yearIsSplit, n);
    KORVANE_DATE_NEXT();
run_dateAndTime:
    in = walk<PercentIsSpace>(in, "%x %X", &t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_monthDayYear:
    in = walk<PercentIsSpace>(in, "%m/%d/%y", &t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_dayOfMonth:
    if (!readNumberField<1, 31>(in, t.tm_mday, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_hour24:
    if (!readNumberField<0, 23>(in, t.tm_hour, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_hour12:
    if (!readNumberField<1, 12>(in, n, digits)) return nullptr;
    t.tm_hour = n == 12 ? 0 : n;
    KORVANE_DATE_NEXT();
run_dayOfYear:
    if (!readNumberField<1, 366>(in, n, digits)) return nullptr;
    t.tm_yday = n - 1;
    KORVANE_DATE_NEXT();
run_minute:
    if (!readNumberField<0, 59>(in, t.tm_min, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_month:
    if (!readNumberField<1, 12>(in, n, digits)) return nullptr;
    t.tm_mon = n - 1;
    KORVANE_DATE_NEXT();
run_whiteSpace:
    in = skipSpace(in, isSpace);
    KORVANE_DATE_NEXT();
run_meridian:
    in = readMeridian(in, t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_hourMinute:
    in = walk<PercentIsSpace>(in, "%H:%M", &t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_time12:
    in = walk<PercentIsSpace>(in, "%I:%M:%S %p", &t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_second:
    if (!readNumberField<0, 61>(in, t.tm_sec, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_time24:
    in = walk<PercentIsSpace>(in, "%H:%M:%S", &t);
    if (in == nullptr) return nullptr;
    KORVANE_DATE_NEXT();
run_weekNumber:
    // Week numbers are validated, then dropped: nothing derives from them.
    if (!readNumberField<0, 53>(in, n, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_weekday:
    if (!readNumberField<0, 6>(in, t.tm_wday, digits)) return nullptr;
    KORVANE_DATE_NEXT();
run_year:
    if (!readNumberField<0, 9999>(in, n, digits)) return nullptr;
    setFullYear(t, n);
    KORVANE_DATE_NEXT();
run_twoDigitYear:
    if (!readNumberField<0, 99>(in, n, digits)) return nullptr;
    storeTwoDigitYear(t, yearIsSplit, n);
    KORVANE_DATE_NEXT();
run_invalid:
    return nullptr;
#undef KORVANE_DATE_RUN
#undef KORVANE_DATE_NEXT
}

#if KORVANE_DATE_LABEL_TABLE
#pragma GCC diagnostic pop
#endif

} // namespace

char* windowsStrptime(const char* buf, const char* fmt, tm* t) {
    // The result points into the caller's own buffer, like strtol's end pointer.
    return const_cast<char*>(walk<false>(buf, fmt, t));
}

} // namespace DateParser
