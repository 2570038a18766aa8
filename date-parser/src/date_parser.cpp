#include "korvane/date_parser.h"

#include "calendar_names.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::readNumberField;
using detail::WhiteSpace;

// What a byte after '%' may be: which modifiers a directive accepts, or that
// the byte is itself a modifier. 0: neither, so the directive fails.
constexpr unsigned acceptsPlain = 1U;
constexpr unsigned acceptsE = 2U;
constexpr unsigned acceptsO = 4U;
constexpr unsigned isModifierE = 8U;
constexpr unsigned isModifierO = 16U;

struct ConversionTable {
    unsigned char flags[256] = {};
};

constexpr ConversionTable makeConversionTable() noexcept {
    ConversionTable table;
    const auto set = [&table](const char* conversions, unsigned flags) {
        for (const char* c = conversions; *c != '\0'; ++c) {
            table.flags[static_cast<unsigned char>(*c)] = static_cast<unsigned char>(flags);
        }
    };
    set("aAbBhDjklnprRtT", acceptsPlain);
    set("CcXxY", acceptsPlain | acceptsE);
    set("deHIMmSUWw", acceptsPlain | acceptsO);
    set("%y", acceptsPlain | acceptsE | acceptsO);
    set("E", isModifierE);
    set("O", isModifierO);
    return table;
}

constexpr ConversionTable conversionTable = makeConversionTable();

const char* parse(const char* in, const char* fmt, tm& t, const WhiteSpace& isSpace) noexcept;

const char* skipSpace(const char* in, const WhiteSpace& isSpace) noexcept {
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
const char* readMeridian(const char* in, tm& t) noexcept {
    const int meridian = detail::matchMeridian(in);
    if (meridian == detail::noMatch || t.tm_hour > 11) {
        return nullptr;
    }
    if (meridian == 1) {
        t.tm_hour += 12;
    }
    return in + detail::meridianLength;
}

// Carries out one directive whose modifier has been accepted. Returns the
// input position after it, or null.
inline const char* runDirective(const char* in, char conversion, tm& t, bool& yearIsSplit,
                                const WhiteSpace& isSpace) noexcept {
    int n = 0;
    switch (conversion) {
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
    default:
        return nullptr;
    }
}

// Grammar: format := { white-space | literal | '%' [ 'E' | 'O' ] conversion }
// Each call, the nested ones of composite directives included, has its own
// yearIsSplit, so a nested two-digit year never combines with an outer one.
const char* parse(const char* in, const char* fmt, tm& t, const WhiteSpace& isSpace) noexcept {
    bool yearIsSplit = false;
    for (;;) {
        const char f = *fmt++;
        // White space is tested before '%', but no locale in practice makes
        // '%' white space, so a directive skips the table lookup when the
        // locale agrees.
        if (f != '%' || isSpace.percentIsSpace()) {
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
        char conversion = *fmt++;
        unsigned flags = conversionTable.flags[static_cast<unsigned char>(conversion)];
        if ((flags & acceptsPlain) == 0) {
            // One modifier at most; a second one, an unknown byte, or the
            // format's NUL all fail here, before the format cursor passes it.
            const unsigned needed = (flags & isModifierE) != 0   ? acceptsE
                                    : (flags & isModifierO) != 0 ? acceptsO
                                                                 : 0U;
            if (needed == 0) return nullptr;
            conversion = *fmt++;
            flags = conversionTable.flags[static_cast<unsigned char>(conversion)];
            if ((flags & needed) == 0) return nullptr;
        }
        in = runDirective(in, conversion, t, yearIsSplit, isSpace);
        if (in == nullptr) return nullptr;
    }
}

} // namespace

char* windowsStrptime(const char* buf, const char* fmt, tm* t) {
    if (buf == nullptr || fmt == nullptr || t == nullptr) {
        return nullptr;
    }
    const WhiteSpace isSpace;
    // The result points into the caller's own buffer, like strtol's end pointer.
    return const_cast<char*>(parse(buf, fmt, *t, isSpace));
}

} // namespace DateParser
