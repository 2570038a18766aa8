#include "korvane/date_parser.h"

#include "calendar_names.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::readNumberField;

// Which modifiers a conversion byte accepts; 0 means it is not a directive.
enum : unsigned char { plain = 1U, withE = 2U, withO = 4U };

struct ModifierTable {
    unsigned char accepted[256] = {};
};

constexpr ModifierTable makeModifierTable() noexcept {
    ModifierTable table;
    const auto set = [&table](const char* conversions, unsigned char modifiers) {
        for (const char* c = conversions; *c != '\0'; ++c) {
            table.accepted[static_cast<unsigned char>(*c)] = modifiers;
        }
    };
    set("aAbBhDjklnprRtT", plain);
    set("CcXxY", plain | withE);
    set("deHIMmSUWw", plain | withO);
    set("%y", plain | withE | withO);
    return table;
}

constexpr ModifierTable modifierTable = makeModifierTable();

constexpr int fullYear(const tm& t) noexcept { return t.tm_year + 1900; }
inline void setFullYear(tm& t, int year) noexcept { t.tm_year = year - 1900; }

// Per-call state: a nested composite gets its own, so its two-digit year
// neither sees nor changes the outer call's.
struct Walk {
    const char* in;
    tm& t;
    const detail::WhiteSpace& isSpace;
    bool yearIsSplit = false;
};

const char* parse(const char* in, const char* fmt, tm& t,
                  const detail::WhiteSpace& isSpace) noexcept;

void skipSpace(Walk& w) noexcept {
    while (w.isSpace(*w.in)) {
        ++w.in;
    }
}

bool readCentury(Walk& w) noexcept {
    int century = 0;
    if (!readNumberField(w.in, century, 0, 99)) {
        return false;
    }
    if (w.yearIsSplit) {
        // Keep the two-digit year, replace the century.
        setFullYear(w.t, fullYear(w.t) % 100 + century * 100);
    } else {
        setFullYear(w.t, century * 100);
        w.yearIsSplit = true;
    }
    return true;
}

bool readTwoDigitYear(Walk& w) noexcept {
    int year = 0;
    if (!readNumberField(w.in, year, 0, 99)) {
        return false;
    }
    if (w.yearIsSplit) {
        // Keep the century already stored, even one before 1900.
        setFullYear(w.t, fullYear(w.t) / 100 * 100 + year);
    } else {
        setFullYear(w.t, year <= 68 ? 2000 + year : 1900 + year);
        w.yearIsSplit = true;
    }
    return true;
}

// "AM" or "PM" must be the whole rest of the input, and the hour already in
// the record must be a 12-hour one.
bool readMeridian(Walk& w) noexcept {
    const int meridian = detail::matchMeridian(w.in);
    if (meridian == detail::noMatch || w.t.tm_hour > 11) {
        return false;
    }
    if (meridian == 1) {
        w.t.tm_hour += 12;
    }
    w.in += detail::meridianLength;
    return true;
}

bool readTwelveHour(Walk& w) noexcept {
    if (!readNumberField(w.in, w.t.tm_hour, 1, 12)) {
        return false;
    }
    if (w.t.tm_hour == 12) {
        w.t.tm_hour = 0;
    }
    return true;
}

bool readComposite(Walk& w, const char* subFormat) noexcept {
    const char* end = parse(w.in, subFormat, w.t, w.isSpace);
    if (end == nullptr) {
        return false;
    }
    w.in = end;
    return true;
}

// Carries out one directive whose modifier has already been accepted.
bool runDirective(Walk& w, char conversion) noexcept {
    int scratch = 0;
    tm& t = w.t;
    switch (conversion) {
    case '%':
        if (*w.in != '%') {
            return false;
        }
        ++w.in;
        return true;
    case 'a':
    case 'A': {
        const int day = detail::matchDayName(w.in);
        if (day == detail::noMatch) {
            return false;
        }
        t.tm_wday = day;
        return true;
    }
    case 'b':
    case 'B':
    case 'h': {
        const int month = detail::matchMonthName(w.in);
        if (month == detail::noMatch) {
            return false;
        }
        t.tm_mon = month;
        return true;
    }
    case 'C':
        return readCentury(w);
    case 'c':
        return readComposite(w, "%x %X");
    case 'D':
    case 'x':
        return readComposite(w, "%m/%d/%y");
    case 'd':
    case 'e':
        return readNumberField(w.in, t.tm_mday, 1, 31);
    case 'H':
    case 'k':
        return readNumberField(w.in, t.tm_hour, 0, 23);
    case 'I':
    case 'l':
        return readTwelveHour(w);
    case 'j':
        if (!readNumberField(w.in, scratch, 1, 366)) {
            return false;
        }
        t.tm_yday = scratch - 1;
        return true;
    case 'M':
        return readNumberField(w.in, t.tm_min, 0, 59);
    case 'm':
        if (!readNumberField(w.in, scratch, 1, 12)) {
            return false;
        }
        t.tm_mon = scratch - 1;
        return true;
    case 'n':
    case 't':
        skipSpace(w);
        return true;
    case 'p':
        return readMeridian(w);
    case 'R':
        return readComposite(w, "%H:%M");
    case 'r':
        return readComposite(w, "%I:%M:%S %p");
    case 'S':
        return readNumberField(w.in, t.tm_sec, 0, 61);
    case 'T':
    case 'X':
        return readComposite(w, "%H:%M:%S");
    case 'U':
    case 'W':
        // Week numbers are validated, then dropped: nothing derives from them.
        return readNumberField(w.in, scratch, 0, 53);
    case 'w':
        return readNumberField(w.in, t.tm_wday, 0, 6);
    case 'Y':
        if (!readNumberField(w.in, scratch, 0, 9999)) {
            return false;
        }
        setFullYear(t, scratch);
        return true;
    case 'y':
        return readTwoDigitYear(w);
    default:
        return false;
    }
}

// Grammar: format := { space | literal | '%' [E|O] conversion }
const char* parse(const char* in, const char* fmt, tm& t,
                  const detail::WhiteSpace& isSpace) noexcept {
    Walk w{in, t, isSpace};
    while (*fmt != '\0') {
        const char f = *fmt++;
        if (isSpace(f)) {
            skipSpace(w);
            continue;
        }
        if (f != '%') {
            if (*w.in != f) {
                return nullptr;
            }
            ++w.in;
            continue;
        }
        unsigned char modifier = plain;
        char conversion = *fmt++;
        if (conversion == 'E' || conversion == 'O') {
            modifier = conversion == 'E' ? withE : withO;
            conversion = *fmt++;
        }
        // Also rejects a second modifier and a format ending after '%' or a
        // modifier: neither 'E', 'O' nor NUL is a directive. Returning here
        // keeps the walk from stepping past the format's terminator.
        if ((modifierTable.accepted[static_cast<unsigned char>(conversion)] & modifier) == 0 ||
            !runDirective(w, conversion)) {
            return nullptr;
        }
    }
    return w.in;
}

} // namespace

char* windowsStrptime(const char* buf, const char* fmt, tm* t) {
    if (buf == nullptr || fmt == nullptr || t == nullptr) {
        return nullptr;
    }
    const detail::WhiteSpace isSpace;
    // The result points into the caller's own buffer, like strtol's end pointer.
    return const_cast<char*>(parse(buf, fmt, *t, isSpace));
}

} // namespace DateParser
