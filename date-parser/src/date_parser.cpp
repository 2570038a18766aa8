#include "korvane/date_parser.h"

#include "calendar_names.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::readNumberField;
using detail::WhiteSpace;

#if defined(__GNUC__)
#define KORVANE_DATE_UNREACHABLE() __builtin_unreachable()
#elif defined(_MSC_VER)
#define KORVANE_DATE_UNREACHABLE() __assume(0)
#else
#define KORVANE_DATE_UNREACHABLE() ((void)0)
#endif

// The directive switch must sit inside the format loop so that both cursors
// stay in registers; compilers weigh its size and would otherwise call it.
#if defined(__GNUC__)
#define KORVANE_DATE_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KORVANE_DATE_INLINE __forceinline
#else
#define KORVANE_DATE_INLINE inline
#endif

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

// What each byte after '%' (or after a modifier) asks for. Directives with
// the same effect share an entry; every other byte is `invalid`.
enum class Directive : unsigned char {
    invalid,
    modifierE,
    modifierO,
    percent,
    dayName,
    monthName,
    century,
    dateAndTime,
    monthDayYear,
    dayOfMonth,
    hour24,
    hour12,
    dayOfYear,
    minute,
    month,
    whiteSpace,
    meridian,
    hourMinute,
    time12,
    second,
    time24,
    weekNumber,
    weekday,
    year,
    twoDigitYear,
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

const char* parse(const char* in, const char* fmt, tm& t, WhiteSpace isSpace) noexcept;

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
// the record must be a 12-hour one.
KORVANE_DATE_INLINE const char* readMeridian(const char* in, tm& t) noexcept {
    const int meridian = detail::matchMeridian(in);
    if (meridian == detail::noMatch || t.tm_hour > 11) {
        return nullptr;
    }
    if (meridian == 1) {
        t.tm_hour += 12;
    }
    return in + detail::meridianLength;
}

// Carries out the directive whose conversion byte is at `fmt`, moving `fmt`
// past it. Returns the input position after it, or null.
KORVANE_DATE_INLINE const char* runDirective(const char* in, const char*& fmt, tm& t,
                                             bool& yearIsSplit, WhiteSpace isSpace) noexcept {
    int n = 0;
    // Every value the table holds has a case, so the switch needs no range check.
    Directive directive = directiveTable.of[static_cast<unsigned char>(*fmt++)];
    for (;;) {
        switch (directive) {
        case Directive::modifierE:
        case Directive::modifierO:
            // One modifier at most: the table accepts no 'E' or 'O' after one, and
            // no NUL, so the format's terminator is never passed. A modifier only
            // decides whether the directive is allowed, then it runs as without.
            if ((modifierTable.accepted[static_cast<unsigned char>(*fmt)] &
                 (directive == Directive::modifierE ? acceptsE : acceptsO)) == 0) {
                return nullptr;
            }
            directive = directiveTable.of[static_cast<unsigned char>(*fmt++)];
            continue;
        case Directive::percent:
            return *in == '%' ? in + 1 : nullptr;
        case Directive::dayName:
            n = detail::matchDayName(in);
            if (n == detail::noMatch) return nullptr;
            t.tm_wday = n;
            return in;
        case Directive::monthName:
            n = detail::matchMonthName(in);
            if (n == detail::noMatch) return nullptr;
            t.tm_mon = n;
            return in;
        case Directive::century:
            if (!readNumberField<0, 99>(in, n)) return nullptr;
            storeCentury(t, yearIsSplit, n);
            return in;
        case Directive::dateAndTime:
            return parse(in, "%x %X", t, isSpace);
        case Directive::monthDayYear:
            return parse(in, "%m/%d/%y", t, isSpace);
        case Directive::dayOfMonth:
            return readNumberField<1, 31>(in, t.tm_mday) ? in : nullptr;
        case Directive::hour24:
            return readNumberField<0, 23>(in, t.tm_hour) ? in : nullptr;
        case Directive::hour12:
            if (!readNumberField<1, 12>(in, t.tm_hour)) return nullptr;
            if (t.tm_hour == 12) t.tm_hour = 0;
            return in;
        case Directive::dayOfYear:
            if (!readNumberField<1, 366>(in, n)) return nullptr;
            t.tm_yday = n - 1;
            return in;
        case Directive::minute:
            return readNumberField<0, 59>(in, t.tm_min) ? in : nullptr;
        case Directive::month:
            if (!readNumberField<1, 12>(in, n)) return nullptr;
            t.tm_mon = n - 1;
            return in;
        case Directive::whiteSpace:
            return skipSpace(in, isSpace);
        case Directive::meridian:
            return readMeridian(in, t);
        case Directive::hourMinute:
            return parse(in, "%H:%M", t, isSpace);
        case Directive::time12:
            return parse(in, "%I:%M:%S %p", t, isSpace);
        case Directive::second:
            return readNumberField<0, 61>(in, t.tm_sec) ? in : nullptr;
        case Directive::time24:
            return parse(in, "%H:%M:%S", t, isSpace);
        case Directive::weekNumber:
            // Week numbers are validated, then dropped: nothing derives from them.
            return readNumberField<0, 53>(in, n) ? in : nullptr;
        case Directive::weekday:
            return readNumberField<0, 6>(in, t.tm_wday) ? in : nullptr;
        case Directive::year:
            if (!readNumberField<0, 9999>(in, n)) return nullptr;
            setFullYear(t, n);
            return in;
        case Directive::twoDigitYear:
            if (!readNumberField<0, 99>(in, n)) return nullptr;
            storeTwoDigitYear(t, yearIsSplit, n);
            return in;
        case Directive::invalid:
            return nullptr;
        }
        KORVANE_DATE_UNREACHABLE();
    }
}

// Grammar: format := { white-space | literal | '%' [ 'E' | 'O' ] conversion }
// Each call, the nested ones of composite directives included, has its own
// yearIsSplit, so a nested two-digit year never combines with an outer one.
//
// White space is tested before '%', but no locale in practice makes '%' white
// space, so the walk is compiled for the locale's answer and a directive
// skips the table lookup whenever '%' is not.
template <bool PercentIsSpace>
KORVANE_DATE_INLINE const char* walk(const char* in, const char* fmt, tm& t,
                                     WhiteSpace isSpace) noexcept {
    bool yearIsSplit = false;
    for (;;) {
        const char f = *fmt++;
        if (f != '%' || PercentIsSpace) {
            if (f == '\0') return in;
            if (isSpace(f)) {
                in = skipSpace(in, isSpace);
            } else if (*in == f) {
                // The terminator never equals a literal: this stops at the input's end.
                ++in;
            } else {
                return nullptr;
            }
            continue;
        }
        in = runDirective(in, fmt, t, yearIsSplit, isSpace);
        if (in == nullptr) return nullptr;
    }
}

// Composite directives come back here; the entry point has the walk inlined.
const char* parse(const char* in, const char* fmt, tm& t, WhiteSpace isSpace) noexcept {
    return isSpace.percentIsSpace() ? walk<true>(in, fmt, t, isSpace)
                                    : walk<false>(in, fmt, t, isSpace);
}

} // namespace

char* windowsStrptime(const char* buf, const char* fmt, tm* t) {
    if (buf == nullptr || fmt == nullptr || t == nullptr) {
        return nullptr;
    }
    const WhiteSpace isSpace;
    // The result points into the caller's own buffer, like strtol's end pointer.
    const char* end = isSpace.percentIsSpace() ? parse(buf, fmt, *t, isSpace)
                                               : walk<false>(buf, fmt, *t, isSpace);
    return const_cast<char*>(end);
}

} // namespace DateParser
