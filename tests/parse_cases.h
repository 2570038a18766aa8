// The parser's behaviour as rows: format, input, where the parse stops, and
// every field it writes. Shared by the GoogleTest suite and by the MSVC-ABI
// driver, which has no C++ standard library: C headers only.
#ifndef KORVANE_DATE_TESTS_PARSE_CASES_H
#define KORVANE_DATE_TESTS_PARSE_CASES_H

#include <stdio.h>

#include "tm_record.h"

namespace testing_support {

constexpr int fails = -1;

struct ParseCase {
    int line;
    const char* format;
    const char* input;
    int offset;                 // fails: the parse returns null
    FieldValue fields[8];       // written, also on failure; all else keeps its marker
    FieldValue presets[2] = {}; // set by the caller before the call
};

using F = Field;

const ParseCase literalAndSpaceCases[] = {
    {__LINE__,
     "%Y-%m-%d %H:%M:%S",
     "2021-03-07 14:05:09",
     19,
     {{F::year, 121}, {F::mon, 2}, {F::mday, 7}, {F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
    // Widths alone split adjacent numbers.
    {__LINE__, "%Y%m%d", "20210307", 8, {{F::year, 121}, {F::mon, 2}, {F::mday, 7}}},
    {__LINE__, "%Y", "2021-05", 4, {{F::year, 121}}},
    {__LINE__, "", "anything", 0, {}},
    {__LINE__, "", "", 0, {}},
    {__LINE__, "%Y %m", "2021    05", 10, {{F::year, 121}, {F::mon, 4}}},
    {__LINE__, "%Y %m", "202105", 6, {{F::year, 121}, {F::mon, 4}}},
    {__LINE__, "%Y%n%m", "2021\t05", 7, {{F::year, 121}, {F::mon, 4}}},
    {__LINE__, "%Y%t%m", "2021 \n\r\v\f05", 11, {{F::year, 121}, {F::mon, 4}}},
    {__LINE__, "  ", " \t x", 3, {}},
    // Format white space matches an empty run, also at the input's end.
    {__LINE__, "x ", "x", 1, {}},
    {__LINE__, "%Y/%m", "2021-05", fails, {{F::year, 121}}},
    {__LINE__, "abc", "abd", fails, {}},
    {__LINE__, "abc", "ab", fails, {}},
    {__LINE__, "a", "A", fails, {}},
    {__LINE__, "\xC3\xA9", "\xC3\xA9!", 2, {}},
    // Under the "C" locale no byte above 0x7F is white space: 0xA0 (octal 240)
    // is a literal.
    {__LINE__, "\xA0%d", "\2405", 2, {{F::mday, 5}}},
    {__LINE__, "\xA0%d", " 5", fails, {}},
    {__LINE__, " %d", "\2405", fails, {}},
};

const ParseCase directiveCases[] = {
    {__LINE__, "%%", "%", 1, {}},
    {__LINE__, "%E%", "%", 1, {}},
    {__LINE__, "%O%", "%", 1, {}},
    {__LINE__, "%%", "x", fails, {}},
    {__LINE__, "%", "%", fails, {}},
    {__LINE__, "%E", "%", fails, {}},
    {__LINE__, "%q", "q", fails, {}},
    {__LINE__, "%Z", "UTC", fails, {}},
    {__LINE__, "%F", "2021-03-07", fails, {}},
    {__LINE__, "%z", "+0000", fails, {}},
    {__LINE__, "%s", "0", fails, {}},
    {__LINE__, "%a", "Sunday", 6, {{F::wday, 0}}},
    {__LINE__, "%A", "Fri,", 3, {{F::wday, 5}}},
    {__LINE__, "%a", "sunday", fails, {}},
    {__LINE__, "%b", "May", 3, {{F::mon, 4}}},
    {__LINE__, "%B %d", "September 9", 11, {{F::mon, 8}, {F::mday, 9}}},
    {__LINE__, "%h", "Dec", 3, {{F::mon, 11}}},
    // The last directive to store a field wins.
    {__LINE__, "%a %w", "Mon 3", 5, {{F::wday, 3}}},
    {__LINE__, "%d", "31", 2, {{F::mday, 31}}},
    // %e is %d: no leading space.
    {__LINE__, "%e", " 5", fails, {}},
    {__LINE__, "%e", "05", 2, {{F::mday, 5}}},
    {__LINE__, "%d", "0", fails, {}},
    {__LINE__, "%H", "23", 2, {{F::hour, 23}}},
    {__LINE__, "%H", "24", fails, {}},
    {__LINE__, "%k", "7", 1, {{F::hour, 7}}},
    {__LINE__, "%I", "12", 2, {{F::hour, 0}}},
    {__LINE__, "%I", "0", fails, {}},
    {__LINE__, "%I", "13", fails, {}},
    {__LINE__, "%l", "12", 2, {{F::hour, 0}}},
    {__LINE__, "%l", "11", 2, {{F::hour, 11}}},
    {__LINE__, "%j", "032", 3, {{F::yday, 31}}},
    {__LINE__, "%j", "1", 1, {{F::yday, 0}}},
    {__LINE__, "%j", "367", fails, {}},
    {__LINE__, "%M", "59", 2, {{F::min, 59}}},
    // 6 then 0 would be 60, out of range, and 6 * 10 > 59 stops the read first.
    {__LINE__, "%M", "60", 1, {{F::min, 6}}},
    {__LINE__, "%m", "12", 2, {{F::mon, 11}}},
    {__LINE__, "%m", "13", fails, {}},
    // Leap seconds up to 61, as the range allows.
    {__LINE__, "%S", "61", 2, {{F::sec, 61}}},
    {__LINE__, "%S", "62", fails, {}},
    // Week numbers are checked and dropped.
    {__LINE__, "%U", "53", 2, {}},
    {__LINE__, "%W", "00", 2, {}},
    {__LINE__, "%U", "54", fails, {}},
    {__LINE__, "%w", "6", 1, {{F::wday, 6}}},
    {__LINE__, "%w", "7", fails, {}},
    // No calendar check: February 30 is stored as read.
    {__LINE__, "%Y-%m-%d", "2021-02-30", 10, {{F::year, 121}, {F::mon, 1}, {F::mday, 30}}},
    // A second digit would exceed 31, so "45" is read as 4.
    {__LINE__, "%d", "45", 1, {{F::mday, 4}}},
    {__LINE__, "%Y", "0", 1, {{F::year, -1900}}},
    {__LINE__, "%Y", "9999", 4, {{F::year, 8099}}},
    {__LINE__, "%n", "", 0, {}},
    {__LINE__, "%D", "03/07/21", 8, {{F::mon, 2}, {F::mday, 7}, {F::year, 121}}},
    {__LINE__, "%x", "12/31/99", 8, {{F::mon, 11}, {F::mday, 31}, {F::year, 99}}},
    {__LINE__, "%R", "14:05", 5, {{F::hour, 14}, {F::min, 5}}},
    {__LINE__, "%T", "14:05:09", 8, {{F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
    {__LINE__, "%X", "23:59:61", 8, {{F::hour, 23}, {F::min, 59}, {F::sec, 61}}},
    {__LINE__, "%r", "11:10:30 PM", 11, {{F::hour, 23}, {F::min, 10}, {F::sec, 30}}},
    {__LINE__,
     "%c",
     "03/07/21 14:05:09",
     17,
     {{F::mon, 2}, {F::mday, 7}, {F::year, 121}, {F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
    // A failed composite keeps what its sub-format stored.
    {__LINE__, "%T", "14:05", fails, {{F::hour, 14}, {F::min, 5}}},
    {__LINE__,
     "%c!",
     "03/07/21 14:05:09!",
     18,
     {{F::mon, 2}, {F::mday, 7}, {F::year, 121}, {F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
};

// A modifier only decides whether a directive is allowed.
const ParseCase modifierCases[] = {
    {__LINE__, "%Ey", "21", 2, {{F::year, 121}}},
    {__LINE__, "%Oy", "21", 2, {{F::year, 121}}},
    {__LINE__, "%EY", "2021", 4, {{F::year, 121}}},
    {__LINE__, "%EC", "20", 2, {{F::year, 100}}},
    {__LINE__, "%Od", "07", 2, {{F::mday, 7}}},
    {__LINE__, "%Oe", "07", 2, {{F::mday, 7}}},
    {__LINE__, "%OH", "14", 2, {{F::hour, 14}}},
    {__LINE__, "%OI", "12", 2, {{F::hour, 0}}},
    {__LINE__, "%OM", "05", 2, {{F::min, 5}}},
    {__LINE__, "%Om", "05", 2, {{F::mon, 4}}},
    {__LINE__, "%OS", "09", 2, {{F::sec, 9}}},
    {__LINE__, "%OU", "09", 2, {}},
    {__LINE__, "%Ow", "3", 1, {{F::wday, 3}}},
    {__LINE__,
     "%Ec",
     "03/07/21 14:05:09",
     17,
     {{F::mon, 2}, {F::mday, 7}, {F::year, 121}, {F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
    {__LINE__, "%Ex", "03/07/21", 8, {{F::mon, 2}, {F::mday, 7}, {F::year, 121}}},
    {__LINE__, "%EX", "14:05:09", 8, {{F::hour, 14}, {F::min, 5}, {F::sec, 9}}},
    {__LINE__, "%OY", "2021", fails, {}},
    {__LINE__, "%OC", "20", fails, {}},
    {__LINE__, "%Ed", "07", fails, {}},
    {__LINE__, "%EH", "14", fails, {}},
    {__LINE__, "%Ok", "7", fails, {}},
    {__LINE__, "%Ol", "7", fails, {}},
    {__LINE__, "%Oc", "03/07/21 14:05:09", fails, {}},
    {__LINE__, "%Ox", "03/07/21", fails, {}},
    {__LINE__, "%Ea", "Sun", fails, {}},
    {__LINE__, "%En", " ", fails, {}},
    {__LINE__, "%EE", "", fails, {}},
    {__LINE__, "%EOy", "21", fails, {}},
    {__LINE__, "%OEy", "21", fails, {}},
    {__LINE__, "%ET", "14:05:09", fails, {}},
    {__LINE__, "%Y-%Ed", "2021-07", fails, {{F::year, 121}}},
};

// The hour rule reads whatever the record holds when %p comes, and the
// designator must end the input.
const ParseCase meridianCases[] = {
    {__LINE__, "%I:%M %p", "10:30 PM", 8, {{F::hour, 22}, {F::min, 30}}},
    {__LINE__, "%I:%M %p", "12:30 AM", 8, {{F::hour, 0}, {F::min, 30}}},
    {__LINE__, "%I:%M %p", "12:30 PM", 8, {{F::hour, 12}, {F::min, 30}}},
    {__LINE__, "%I %p", "10 PM ", fails, {{F::hour, 10}}},
    {__LINE__, "%p %I", "PM 10", fails, {}},
    {__LINE__, "%H %p", "11 AM", 5, {{F::hour, 11}}},
    {__LINE__, "%H %p", "13 PM", fails, {{F::hour, 13}}},
    {__LINE__, "%H %p", "12 PM", fails, {{F::hour, 12}}},
    {__LINE__, "%p", "AM", fails, {}, {{F::hour, 12}}},
    {__LINE__, "%p", "PM", 2, {{F::hour, 15}}, {{F::hour, 3}}},
    {__LINE__, "%p", "pm", fails, {}},
    {__LINE__, "%I %p ", "1 PM", 4, {{F::hour, 13}}},
    {__LINE__, "%I %p%n", "1 AM", 4, {{F::hour, 1}}},
    {__LINE__, "%I %p!", "1 AM", fails, {{F::hour, 1}}},
    // The hour rule reads the caller's marker (negative, so not above 11);
    // then %I finds the input ended.
    {__LINE__, "%p%I", "PM", fails, {{F::hour, marker + 12}}},
};

// The full year is tm_year + 1900; yearIsSplit starts clear in every call,
// nested ones included.
const ParseCase yearCases[] = {
    {__LINE__, "%y", "69", 2, {{F::year, 69}}},
    {__LINE__, "%y", "68", 2, {{F::year, 168}}},
    {__LINE__, "%y", "00", 2, {{F::year, 100}}},
    {__LINE__, "%y", "99", 2, {{F::year, 99}}},
    {__LINE__, "%C", "20", 2, {{F::year, 100}}},
    // Century 0: the year 0.
    {__LINE__, "%C", "00", 2, {{F::year, -1900}}},
    {__LINE__, "%C%y", "2021", 4, {{F::year, 121}}},
    {__LINE__, "%y%C", "2120", 4, {{F::year, 121}}},
    // 1507, then the second %C keeps the 07 and replaces the century: 1607.
    {__LINE__, "%C %y %C", "15 07 16", 8, {{F::year, -293}}},
    {__LINE__, "%y%y", "1905", 4, {{F::year, 105}}},
    {__LINE__, "%C%C", "1920", 4, {{F::year, 100}}},
    {__LINE__, "%Y %y", "2021 05", 7, {{F::year, 105}}},
    // %Y leaves the flag clear, so %C replaces the whole year: 1900.
    {__LINE__, "%Y %C", "2021 19", 7, {{F::year, 0}}},
    {__LINE__, "%y %Y %y", "19 1850 05", 10, {{F::year, -95}}},
    // %C set the flag, so the second %C keeps the 17 of %Y's 517: 1917.
    {__LINE__, "%C %Y %C", "20 0517 19", 10, {{F::year, 17}}},
    // %Y replaces the whole year, whatever %y set.
    {__LINE__, "%y %Y", "21 1999", 7, {{F::year, 99}}},
    {__LINE__, "%C %D", "18 03/07/21", 11, {{F::year, 121}, {F::mon, 2}, {F::mday, 7}}},
    {__LINE__, "%D %C", "03/07/21 20", 11, {{F::year, 100}, {F::mon, 2}, {F::mday, 7}}},
    {__LINE__, "%D %y", "03/07/21 85", 11, {{F::year, 85}, {F::mon, 2}, {F::mday, 7}}},
    // The nested %y starts with its own clear flag: the pivot, not 19xx.
    {__LINE__, "%y %D", "85 03/07/21", 11, {{F::year, 121}, {F::mon, 2}, {F::mday, 7}}},
    {__LINE__,
     "%C %c %y",
     "19 01/02/03 04:05:06 07",
     23,
     {{F::year, 107}, {F::mon, 0}, {F::mday, 2}, {F::hour, 4}, {F::min, 5}, {F::sec, 6}}},
    {__LINE__, "%C%y", "20x", fails, {{F::year, 100}}},
};

// Nothing is rolled back: fields stored before the mismatch stay.
const ParseCase partialWriteCases[] = {
    {__LINE__, "%Y-%m", "2021-13", fails, {{F::year, 121}}},
    {__LINE__, "%d %b %Y %H", "07 Mar 2021 x", fails, {{F::mday, 7}, {F::mon, 2}, {F::year, 121}}},
    {__LINE__, "%D", "03/32/21", fails, {{F::mon, 2}}},
    {__LINE__, "%a %H:", "Tue 9x", fails, {{F::wday, 2}, {F::hour, 9}}},
    {__LINE__, "%H:%M:%S", "14:05:", fails, {{F::hour, 14}, {F::min, 5}}},
};

struct CaseTable {
    const char* name;
    const ParseCase* rows;
    size_t count;
};

#define KORVANE_DATE_CASE_TABLE(name, rows)                                                        \
    { (name), (rows), sizeof(rows) / sizeof((rows)[0]) }
const CaseTable caseTables[] = {
    KORVANE_DATE_CASE_TABLE("LiteralsAndWhiteSpace", literalAndSpaceCases),
    KORVANE_DATE_CASE_TABLE("Directives", directiveCases),
    KORVANE_DATE_CASE_TABLE("Modifiers", modifierCases),
    KORVANE_DATE_CASE_TABLE("Meridian", meridianCases),
    KORVANE_DATE_CASE_TABLE("YearComposition", yearCases),
    KORVANE_DATE_CASE_TABLE("FailureKeepsPartialWrites", partialWriteCases),
};
#undef KORVANE_DATE_CASE_TABLE

using ParseFunction = char* (*)(const char*, const char*, tm*);

inline int describeRecord(char* out, size_t size, const tm& t) {
    return snprintf(out, size,
                    "{sec %d, min %d, hour %d, mday %d, mon %d, year %d, wday %d, "
                    "yday %d, isdst %d}",
                    t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday,
                    t.tm_yday, t.tm_isdst);
}

// Runs a row through two entry points that must behave as one, and checks
// the result and the whole record, byte for byte. On a mismatch, says what
// differed in `failure` and returns false.
inline bool runParseCase(const ParseCase& c, ParseFunction first, ParseFunction second,
                         char* failure, size_t size) {
    tm expected = markedRecord(c.presets);
    setFields(expected, c.fields, sizeof c.fields / sizeof c.fields[0]);
    tm viaFirst = markedRecord(c.presets);
    tm viaSecond = markedRecord(c.presets);
    const char* endFirst = first(c.input, c.format, &viaFirst);
    const char* endSecond = second(c.input, c.format, &viaSecond);
    const int offset = endFirst == nullptr ? fails : static_cast<int>(endFirst - c.input);
    const char* problem = nullptr;
    if (offset != c.offset) {
        problem = "wrong offset";
    } else if (endSecond != endFirst) {
        problem = "the two entry points return different results";
    } else if (!sameBytes(viaFirst, expected)) {
        problem = "wrong record";
    } else if (!sameBytes(viaSecond, viaFirst)) {
        problem = "the two entry points leave different records";
    }
    if (problem == nullptr) return true;
    int used = snprintf(failure, size, "line %d: \"%s\" on \"%s\": %s: offset %d, want %d; got ",
                        c.line, c.format, c.input, problem, offset, c.offset);
    if (used > 0 && static_cast<size_t>(used) < size) {
        used += describeRecord(failure + used, size - static_cast<size_t>(used), viaFirst);
    }
    if (used > 0 && static_cast<size_t>(used) < size) {
        used += snprintf(failure + used, size - static_cast<size_t>(used), ", want ");
    }
    if (used > 0 && static_cast<size_t>(used) < size) {
        describeRecord(failure + used, size - static_cast<size_t>(used), expected);
    }
    return false;
}

} // namespace testing_support

#endif // KORVANE_DATE_TESTS_PARSE_CASES_H
