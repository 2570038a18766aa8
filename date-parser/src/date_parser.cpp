#include "korvane/date_parser.h"

#include "calendar_names.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::readNumberField;

// The directive switch must sit inside the format loop so that both cursors
// stay in registers; compilers weigh its size and would otherwise call it.
#if defined(__GNUC__)
#define KORVANE_DATE_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define KORVANE_DATE_INLINE __forceinline
#else
#define KORVANE_DATE_INLINE inline
#endif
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

const char* parse(const char* in, const char* fmt, tm& t, WhiteSpace isSpace) noexcept;

const char* skipSpace(const char* in, WhiteSpace isSpace) noexcept {
    while (isSpace(*in)) {
        ++in;
    }
    return in;
}

constexpr int fullYear(const tm& t) noexcept { return t.tm_year + 1900; }
inline void setFullYear(tm& t, int year) noexcept { t.tm_year = year - 1900; }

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
    auto conversion = static_cast<unsigned char>(*fmt++);
    for (;;) {
    // Cases for 0 and 255 make the jump table span every byte, so no range
    // check comes before it.
    switch (conversion) {
    case 'E':
    case 'O':
        // One modifier at most: the table accepts no 'E' or 'O' after one, and
        // no NUL, so the format's terminator is never passed. A modifier only
        // decides whether the directive is allowed, then it runs as without.
        if ((modifierTable.accepted[static_cast<unsigned char>(*fmt)] &
             (conversion == 'E' ? acceptsE : acceptsO)) == 0) {
            return nullptr;
        }
        conversion = static_cast<unsigned char>(*fmt++);
        continue;
    case '%':
        return *in == '%' ? in + 1 : nullptr;
    case 'a':
    case 'A':
        n = detail::matchDayName(in);
        if (n == detail::noMatch) return nullptr;
        t.tm_wday = n;
        return in;
    case 'b':
    case 'B':
    case 'h':
        n = detail::matchMonthName(in);
        if (n == detail::noMatch) return nullptr;
        t.tm_mon = n;
        return in;
    case 'C':
        if (!readNumberField<0, 99>(in, n)) return nullptr;
        storeCentury(t, yearIsSplit, n);
        return in;
    case 'c':
        return parse(in, "%x %X", t, isSpace);
    case 'D':
    case 'x':
        return parse(in, "%m/%d/%y", t, isSpace);
    case 'd':
    case 'e':
        return readNumberField<1, 31>(in, t.tm_mday) ? in : nullptr;
    case 'H':
    case 'k':
        return readNumberField<0, 23>(in, t.tm_hour) ? in : nullptr;
    case 'I':
    case 'l':
        if (!readNumberField<1, 12>(in, t.tm_hour)) return nullptr;
        if (t.tm_hour == 12) t.tm_hour = 0;
        return in;
    case 'j':
        if (!readNumberField<1, 366>(in, n)) return nullptr;
        t.tm_yday = n - 1;
        return in;
    case 'M':
        return readNumberField<0, 59>(in, t.tm_min) ? in : nullptr;
    case 'm':
        if (!readNumberField<1, 12>(in, n)) return nullptr;
        t.tm_mon = n - 1;
        return in;
    case 'n':
    case 't':
        return skipSpace(in, isSpace);
    case 'p':
        return readMeridian(in, t);
    case 'R':
        return parse(in, "%H:%M", t, isSpace);
    case 'r':
        return parse(in, "%I:%M:%S %p", t, isSpace);
    case 'S':
        return readNumberField<0, 61>(in, t.tm_sec) ? in : nullptr;
    case 'T':
    case 'X':
        return parse(in, "%H:%M:%S", t, isSpace);
    case 'U':
    case 'W':
        // Week numbers are validated, then dropped: nothing derives from them.
        return readNumberField<0, 53>(in, n) ? in : nullptr;
    case 'w':
        return readNumberField<0, 6>(in, t.tm_wday) ? in : nullptr;
    case 'Y':
        if (!readNumberField<0, 9999>(in, n)) return nullptr;
        setFullYear(t, n);
        return in;
    case 'y':
        if (!readNumberField<0, 99>(in, n)) return nullptr;
        storeTwoDigitYear(t, yearIsSplit, n);
        return in;
    case 0:
    case 255:
    default:
        return nullptr;
    }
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
