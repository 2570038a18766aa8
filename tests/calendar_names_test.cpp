/*
 * Tests the matching of English day and month names, and of AM and PM. Two wrappers with one
 * signature, matchGeneral over the reference parser and matchFast over the library, let the tests
 * run both on the same input. A table of cases pins the expected results for each, then a large
 * generated set checks that the two agree on the index returned and on how far the cursor moved.
 * AM and PM have a small table of their own, without a reference to compare with.
 */
#include "calendar_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/reference_parser.h"

namespace {

using namespace DateParser::detail;

enum class Names { days, months };

// The field line holds the __LINE__ of the row, so a failure points at the case and not at the
// loop. Where index is noMatch, consumed is 0: a failed match must leave the cursor in place.
struct NameCase {
    int line;
    Names names;
    const char* input;
    int index; // noMatch when nothing matches
    int consumed;
    const char* why;
};

// Indexes count from 0 at Sunday and January. "Tues" is not "Tuesday", so "Tue" matches: index 2,
// 3 bytes consumed, the "s" left over. The byte \xE2 is negative where char is signed, which
// matters to a matcher that computes with it.
const NameCase nameCases[] = {
    {__LINE__, Names::days, "Sunday", 0, 6, "full name first"},
    {__LINE__, Names::days, "Sun", 0, 3, "short name"},
    {__LINE__, Names::days, "Sunny", 0, 3, "only the name's bytes are compared"},
    {__LINE__, Names::days, "Tues", 2, 3, "a partial full name falls back to the short one"},
    {__LINE__, Names::days, "Wednesday,", 3, 9, "input goes on after the name"},
    {__LINE__, Names::days, "Saturday", 6, 8, "last entry"},
    {__LINE__, Names::days, "sunday", noMatch, 0, "case-sensitive"},
    {__LINE__, Names::days, "Su", noMatch, 0, "input ends inside a short name"},
    {__LINE__, Names::days, "", noMatch, 0, "empty input"},
    {__LINE__, Names::months, "May", 4, 3, "same text in both tables"},
    {__LINE__, Names::months, "Mayday", 4, 3, "prefix of the input"},
    {__LINE__, Names::months, "Sept", 8, 3, "not the full name, so the short one"},
    {__LINE__, Names::months, "September", 8, 9, "full name"},
    {__LINE__, Names::months, "Decembe", 11, 3, "full name cut short"},
    {__LINE__, Names::months, "January", 0, 7, "first entry"},
    {__LINE__, Names::months, "jan", noMatch, 0, "case-sensitive"},
    {__LINE__, Names::months, "", noMatch, 0, "empty input"},
    {__LINE__, Names::months, "Ja\xE2", noMatch, 0, "high-bit byte"},
};

// The rule as first stated: an ordered strncmp search, full name then short.
int matchGeneral(Names names, const char*& cursor) {
    return names == Names::days
               ? reference::matchCalendarName(reference::fullDays, reference::shortDays, 7, cursor)
               : reference::matchCalendarName(reference::fullMonths, reference::shortMonths, 12,
                                              cursor);
}

int matchFast(Names names, const char*& cursor) {
    return matchCalendarName(names == Names::days ? dayNames : monthNames, cursor);
}

TEST(CalendarNames, MatchesFullThenShortNames) {
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.why);
        for (auto* match : {&matchGeneral, &matchFast}) {
            // Each matcher needs a fresh cursor, as a match moves it.
            const char* cursor = c.input;
            EXPECT_EQ(match(c.names, cursor), c.index);
            EXPECT_EQ(cursor - c.input, c.consumed);
        }
    }
}

// The library's hashed matcher must agree with the rule as first stated on
// every input, not only the listed ones. Every prefix of every
// name, each followed by every byte of a small alphabet, and every three-byte
// word over the letters that names use.
TEST(CalendarNames, FastMatchersAgreeWithTheGeneralRule) {
    std::vector<std::string> inputs;
    // These 32 bytes include three that occur in no name: \xC3, x and the space. The x also ends
    // the hex escape, which a hex digit in its place would extend.
    const std::string letters = "ADFJMNOSTWabcdeghilmnoprstuvy\xC3x ";
    for (const char* const* table : {fullDayNames, fullMonthNames}) {
        const int count = table == fullDayNames ? 7 : 12;
        for (int i = 0; i < count; ++i) {
            const std::string name = table[i];
            // Runs from the empty prefix to the full name: "May" gives 4 prefixes, each alone and
            // with 32 extra bytes, so 132 inputs.
            for (std::size_t n = 0; n <= name.size(); ++n) {
                inputs.push_back(name.substr(0, n));
                for (char extra : letters) {
                    inputs.push_back(name.substr(0, n) + extra);
                }
            }
        }
    }
    // Three bytes is the length of a short name; this adds 32 * 32 * 32 = 32768 inputs.
    for (char a : letters) {
        for (char b : letters) {
            for (char c : letters) {
                inputs.push_back(std::string{a, b, c});
            }
        }
    }
    for (const std::string& input : inputs) {
        for (Names names : {Names::days, Names::months}) {
            const char* general = input.c_str();
            const char* fast = input.c_str();
            // Both pointers start at the same c_str(), so comparing them compares the bytes
            // consumed. ASSERT stops at the first disagreement instead of printing thousands.
            ASSERT_EQ(matchGeneral(names, general), matchFast(names, fast)) << input;
            ASSERT_EQ(general, fast) << input;
        }
    }
}

TEST(CalendarNames, MeridianMustBeTheWholeRestOfTheInput) {
    const struct {
        const char* input;
        int expected;
    } cases[] = {
        {"AM", 0},       {"PM", 1},     {"AM ", noMatch}, {"PMx", noMatch},
        {"pm", noMatch}, {"", noMatch}, {"A", noMatch},   {"P", noMatch},
    };
    for (const auto& c : cases) {
        // The quotes make a trailing space or an empty input visible in the failure message.
        EXPECT_EQ(matchMeridian(c.input), c.expected) << '"' << c.input << '"';
    }
}

} // namespace
