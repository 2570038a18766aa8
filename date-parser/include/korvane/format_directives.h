// korvane-module-date's format language as one table: each conversion byte,
// what the parser runs for it, which modifiers it accepts, and which fields
// of the record it stores. The parser's walk, the compile-time format check
// (checked_format.h) and the parse-date tool's format check are all built
// from it. C++17; nothing here is exported from the library.
#ifndef KORVANE_FORMAT_DIRECTIVES_H
#define KORVANE_FORMAT_DIRECTIVES_H

namespace DateParser {
namespace detail {

// Every directive kind, in one list so that the enum and the code that
// dispatches on it cannot drift apart. `invalid` is every byte that is no
// directive; `modifier` is 'E' or 'O', which only gate the directive after
// them.
#define KORVANE_DATE_DIRECTIVES(X)                                                                 \
    X(invalid)                                                                                     \
    X(modifier)                                                                                    \
    X(percent)                                                                                     \
    X(dayName)                                                                                     \
    X(monthName)                                                                                   \
    X(century)                                                                                     \
    X(composite)                                                                                   \
    X(dayOfMonth)                                                                                  \
    X(hour24)                                                                                      \
    X(hour12)                                                                                      \
    X(dayOfYear)                                                                                   \
    X(minute)                                                                                      \
    X(month)                                                                                       \
    X(whiteSpace)                                                                                  \
    X(meridian)                                                                                    \
    X(second)                                                                                      \
    X(weekNumber)                                                                                  \
    X(weekday)                                                                                     \
    X(year)                                                                                        \
    X(twoDigitYear)

enum class Directive : unsigned char {
#define KORVANE_DATE_ENUMERATOR(name) name,
    KORVANE_DATE_DIRECTIVES(KORVANE_DATE_ENUMERATOR)
#undef KORVANE_DATE_ENUMERATOR
        count
};

// The modifiers a directive accepts; a modifier only decides whether the
// directive is allowed, never what it does.
constexpr unsigned char noModifier = 0;
constexpr unsigned char acceptsE = 1;
constexpr unsigned char acceptsO = 2;

constexpr unsigned char modifierBit(char modifier) noexcept {
    return modifier == 'E' ? acceptsE : acceptsO;
}

// The sub-formats of the composite directives, by the index their rows give.
inline constexpr const char* subFormats[] = {"%x %X", "%m/%d/%y", "%H:%M", "%I:%M:%S %p",
                                             "%H:%M:%S"};
enum SubFormat : unsigned char { dateAndTime, monthDayYear, hourMinute, time12, time24 };

// The fields of the record a directive stores. %p counts as storing the
// hour, which it adjusts; %U and %W store nothing.
enum Field : unsigned short {
    noField = 0,
    secondField = 1U << 0,
    minuteField = 1U << 1,
    hourField = 1U << 2,
    dayOfMonthField = 1U << 3,
    monthField = 1U << 4,
    yearField = 1U << 5,
    weekdayField = 1U << 6,
    dayOfYearField = 1U << 7,
};
constexpr unsigned short dateFields = monthField | dayOfMonthField | yearField;
constexpr unsigned short timeFields = hourField | minuteField | secondField;

struct DirectiveRow {
    char conversion;
    Directive directive;
    unsigned char modifiers; // accepted before it
    unsigned char subFormat; // composites only
    unsigned short stores;   // Field bits
};

// The directive table: each conversion byte, what it runs, what it accepts,
// what it stores.
inline constexpr DirectiveRow directiveRows[] = {
    {'E', Directive::modifier, noModifier, 0, noField},
    {'O', Directive::modifier, noModifier, 0, noField},
    {'%', Directive::percent, acceptsE | acceptsO, 0, noField},
    {'a', Directive::dayName, noModifier, 0, weekdayField},
    {'A', Directive::dayName, noModifier, 0, weekdayField},
    {'b', Directive::monthName, noModifier, 0, monthField},
    {'B', Directive::monthName, noModifier, 0, monthField},
    {'h', Directive::monthName, noModifier, 0, monthField},
    {'C', Directive::century, acceptsE, 0, yearField},
    {'c', Directive::composite, acceptsE, dateAndTime, dateFields | timeFields},
    {'D', Directive::composite, noModifier, monthDayYear, dateFields},
    {'d', Directive::dayOfMonth, acceptsO, 0, dayOfMonthField},
    {'e', Directive::dayOfMonth, acceptsO, 0, dayOfMonthField},
    {'H', Directive::hour24, acceptsO, 0, hourField},
    {'I', Directive::hour12, acceptsO, 0, hourField},
    {'j', Directive::dayOfYear, noModifier, 0, dayOfYearField},
    {'k', Directive::hour24, noModifier, 0, hourField},
    {'l', Directive::hour12, noModifier, 0, hourField},
    {'M', Directive::minute, acceptsO, 0, minuteField},
    {'m', Directive::month, acceptsO, 0, monthField},
    {'n', Directive::whiteSpace, noModifier, 0, noField},
    {'p', Directive::meridian, noModifier, 0, hourField},
    {'R', Directive::composite, noModifier, hourMinute, hourField | minuteField},
    {'r', Directive::composite, noModifier, time12, timeFields},
    {'S', Directive::second, acceptsO, 0, secondField},
    {'T', Directive::composite, noModifier, time24, timeFields},
    {'t', Directive::whiteSpace, noModifier, 0, noField},
    {'U', Directive::weekNumber, acceptsO, 0, noField},
    {'W', Directive::weekNumber, acceptsO, 0, noField},
    {'w', Directive::weekday, acceptsO, 0, weekdayField},
    {'X', Directive::composite, acceptsE, time24, timeFields},
    {'x', Directive::composite, acceptsE, monthDayYear, dateFields},
    {'Y', Directive::year, acceptsE, 0, yearField},
    {'y', Directive::twoDigitYear, acceptsE | acceptsO, 0, yearField},
};

// The row of a conversion byte that is a directive (not a modifier), or null.
constexpr const DirectiveRow* findDirective(char conversion) noexcept {
    for (const DirectiveRow& row : directiveRows) {
        if (row.conversion == conversion && row.directive != Directive::modifier) return &row;
    }
    return nullptr;
}

// Whether `row` takes `modifier` ('E' or 'O') before it.
constexpr bool acceptsModifier(const DirectiveRow& row, char modifier) noexcept {
    return (row.modifiers & modifierBit(modifier)) != 0;
}

} // namespace detail
} // namespace DateParser

#endif // KORVANE_FORMAT_DIRECTIVES_H
