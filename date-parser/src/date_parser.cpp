#include "korvane/date_parser.h"
#include "korvane/format_directives.h"

#include "calendar_names.h"
#include "compiler_hints.h"
#include "number_reader.h"
#include "white_space.h"

namespace DateParser {
namespace {

using detail::expectTrue;
using detail::readNumberField;
using detail::WhiteSpace;

using detail::Directive;
using detail::DirectiveRow;
using detail::directiveRows;
using detail::modifierBit;
using detail::noModifier;
using detail::subFormats;

// The directive table spread over every byte, for one lookup per conversion.
struct DirectiveTables {
    Directive of[256] = {};
    unsigned char accepts[256] = {};
    unsigned char subFormat[256] = {};
};

constexpr DirectiveTables makeDirectiveTables() noexcept {
    DirectiveTables tables;
    for (const DirectiveRow& row : directiveRows) {
        const auto byte = static_cast<unsigned char>(row.conversion);
        tables.of[byte] = row.directive;
        tables.accepts[byte] = row.modifiers;
        tables.subFormat[byte] = row.subFormat;
    }
    return tables;
}

constexpr DirectiveTables directiveTables = makeDirectiveTables();

// One modifier at most (no modifier accepts one before it), and the
// terminator is no directive: so a walk never passes the format's end.
static_assert(directiveTables.accepts[unsigned{'E'}] == noModifier &&
                  directiveTables.accepts[unsigned{'O'}] == noModifier &&
                  directiveTables.of[0] == Directive::invalid && directiveTables.accepts[0] == 0,
              "modifiers and the terminator");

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

// GCC and clang (clang-cl too) can jump through a table of label addresses.
// After each directive the walk then branches on the next format byte
// straight to the code for a literal, a directive or the end, and on each
// conversion byte straight to the directive's code, instead of testing and
// switching; that dispatch is most of what a walk costs. Defining
// KORVANE_DATE_LABEL_TABLE as 0 selects the portable switches, which the test
// suite also runs.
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

// For the label-table dispatch: where each conversion byte's code is among
// the labels, which list the 256 format bytes' first.
struct RunIndices {
    unsigned short of[256] = {};
};

constexpr RunIndices makeRunIndices() noexcept {
    RunIndices indices;
    for (int byte = 0; byte < 256; ++byte) {
        indices.of[byte] =
            static_cast<unsigned short>(256 + static_cast<int>(directiveTables.of[byte]));
    }
    return indices;
}

constexpr RunIndices runIndices = makeRunIndices();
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
    __asm__("" : "+m"(yearIsSplit));
#endif
    int n = 0;
    unsigned char conversion = 0;
#if KORVANE_DATE_LABEL_TABLE
    // All tables in one object, so that every dispatch needs one base address.
    // The labels are one array, what each format byte starts and then each
    // directive's code: clang merges every computed goto into one jump whose
    // load it shares, and a load from two arrays would then take its address
    // apart from the jump (two more instructions a dispatch); from one array
    // only the index differs, and the jump reads the table itself. `run` is
    // each conversion byte's index there, so that no addition is left for
    // clang to put between the two.
    struct LabelTable {
        const void* jump[256 + static_cast<int>(Directive::count)];
        RunIndices run;
        DirectiveTables directives;
        detail::DigitValues digits;
    };
    // clang-format off
    // (it would read "&&label" after a macro as a logical and)
#define END &&formatEnd,
#define PCT &&directive,
#define LIT &&literal,
#define KORVANE_DATE_LABEL_ADDRESS(name) &&run_##name,
    static const LabelTable labels = {
        {// What each format byte starts: the end, a directive ('%') or a literal.
         END LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x00
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x10
         LIT LIT LIT LIT LIT PCT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x20
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x30
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x40
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x50
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x60
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x70
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x80
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0x90
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xA0
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xB0
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xC0
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xD0
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xE0
         LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT LIT  // 0xF0
         // What each directive runs.
         KORVANE_DATE_DIRECTIVES(KORVANE_DATE_LABEL_ADDRESS)},
        runIndices,
        directiveTables,
        detail::digitValues};
#undef KORVANE_DATE_LABEL_ADDRESS
#undef LIT
#undef PCT
#undef END
    const LabelTable* table = &labels;
    const DirectiveTables& directives = table->directives;
    const detail::DigitValues& digits = table->digits;
    // Statements, not expressions: they cannot take parentheses.
    // NOLINTBEGIN(bugprone-macro-parentheses)
#define KORVANE_DATE_NEXT() goto* table->jump[static_cast<unsigned char>(*fmt)]
#define KORVANE_DATE_RUN(conversionByte)                                                           \
    goto* table->jump[table->run.of[conversionByte]]
    // NOLINTEND(bugprone-macro-parentheses)
    // clang-format on
#else
    Directive directive = Directive::invalid;
    const DirectiveTables& directives = directiveTables;
    const detail::DigitValues& digits = detail::digitValues;
#define KORVANE_DATE_NEXT() goto element
#define KORVANE_DATE_RUN(conversionByte)                                                           \
    do {                                                                                           \
        directive = directives.of[conversionByte];                                                 \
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
    case Directive::count:
        break;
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
        // The first input byte tested here: clang otherwise enters the skip
        // loop one byte back, an instruction more a space.
        if (isSpace(*in)) in = skipSpace(in + 1, isSpace);
        ++fmt;
        KORVANE_DATE_NEXT();
    }
    // The terminator never equals a literal: this stops at the input's end.
    if (static_cast<unsigned char>(*in) != conversion) goto failed;
    ++in;
    // After a literal a directive is the likely next element, tested and run
    // in place, so that fmt moves once; anything else goes through the
    // table. (Testing for the end in place too costs clang's build a jump
    // and two tests more a literal.)
    if (!PercentIsSpace && expectTrue(fmt[1] == '%')) {
        conversion = static_cast<unsigned char>(fmt[2]);
        fmt += 3;
        KORVANE_DATE_RUN(conversion);
    }
    ++fmt;
    KORVANE_DATE_NEXT();

    // The modifier is fmt[-1] here and fmt[-2] once the conversion after it
    // is taken, which must accept it; then that directive runs as without.
run_modifier:
    conversion = static_cast<unsigned char>(*fmt++);
    if ((directives.accepts[conversion] & modifierBit(fmt[-2])) == 0) goto failed;
    KORVANE_DATE_RUN(conversion);
run_percent:
    if (*in != '%') goto failed;
    ++in;
    KORVANE_DATE_NEXT();
run_dayName:
    n = detail::matchCalendarName(detail::dayNames, in);
    if (n == detail::noMatch) goto failed;
    t.tm_wday = n;
    KORVANE_DATE_NEXT();
run_monthName:
    n = detail::matchCalendarName(detail::monthNames, in);
    if (n == detail::noMatch) goto failed;
    t.tm_mon = n;
    KORVANE_DATE_NEXT();
run_century:
    if (!readNumberField<0, 99>(in, n, digits)) goto failed;
    storeCentury(t, yearIsSplit, n);
    KORVANE_DATE_NEXT();
    // fmt[-1] is the conversion byte, with or without a modifier before it.
run_composite:
    in = walk<PercentIsSpace>(
        in, subFormats[directives.subFormat[static_cast<unsigned char>(fmt[-1])]], &t);
    if (in == nullptr) goto failed;
    KORVANE_DATE_NEXT();
run_dayOfMonth:
    if (!readNumberField<1, 31>(in, t.tm_mday, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_hour24:
    if (!readNumberField<0, 23>(in, t.tm_hour, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_hour12:
    if (!readNumberField<1, 12>(in, n, digits)) goto failed;
    t.tm_hour = n == 12 ? 0 : n;
    KORVANE_DATE_NEXT();
run_dayOfYear:
    if (!readNumberField<1, 366>(in, n, digits)) goto failed;
    t.tm_yday = n - 1;
    KORVANE_DATE_NEXT();
run_minute:
    if (!readNumberField<0, 59>(in, t.tm_min, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_month:
    if (!readNumberField<1, 12>(in, n, digits)) goto failed;
    t.tm_mon = n - 1;
    KORVANE_DATE_NEXT();
run_whiteSpace:
    in = skipSpace(in, isSpace);
    KORVANE_DATE_NEXT();
run_meridian:
    in = readMeridian(in, t);
    if (in == nullptr) goto failed;
    KORVANE_DATE_NEXT();
run_second:
    if (!readNumberField<0, 61>(in, t.tm_sec, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_weekNumber:
    // Week numbers are validated, then dropped: nothing derives from them.
    if (!readNumberField<0, 53>(in, n, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_weekday:
    if (!readNumberField<0, 6>(in, t.tm_wday, digits)) goto failed;
    KORVANE_DATE_NEXT();
run_year:
    if (!readNumberField<0, 9999>(in, n, digits)) goto failed;
    setFullYear(t, n);
    KORVANE_DATE_NEXT();
run_twoDigitYear:
    if (!readNumberField<0, 99>(in, n, digits)) goto failed;
    storeTwoDigitYear(t, yearIsSplit, n);
    KORVANE_DATE_NEXT();
run_invalid:
failed:
    // Every mismatch comes here, so that clang makes the null on the way out
    // instead of before each test that may fail (one instruction each on
    // the accepting path).
    return detail::opaqueNull();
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
