#include "number_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "reference/reference_parser.h"

namespace {

using DateParser::detail::readNumberField;

// The library's reader takes its bounds as template arguments, one pair per
// directive range; rows name the range at run time.
bool readWithLibrary(const char*& cursor, int& destination, int lowest, int highest) {
#define KORVANE_DATE_RANGE(low, high)                                                              \
    if (lowest == (low) && highest == (high))                                                      \
        return readNumberField<low, high>(cursor, destination);
    KORVANE_DATE_RANGE(0, 6)
    KORVANE_DATE_RANGE(0, 23)
    KORVANE_DATE_RANGE(0, 53)
    KORVANE_DATE_RANGE(0, 59)
    KORVANE_DATE_RANGE(0, 61)
    KORVANE_DATE_RANGE(0, 99)
    KORVANE_DATE_RANGE(0, 9999)
    KORVANE_DATE_RANGE(1, 12)
    KORVANE_DATE_RANGE(1, 31)
    KORVANE_DATE_RANGE(1, 366)
#undef KORVANE_DATE_RANGE
    ADD_FAILURE() << "no directive reads the range " << lowest << "-" << highest;
    return false;
}

constexpr int untouched = -1;
constexpr int fails = -1;

struct NumberCase {
    int line;
    int lowest;
    int highest;
    const char* input;
    int value;    // fails: the reader returns false
    int consumed; // bytes taken on success; on failure only checked when 0
    const char* why;
};

const NumberCase numberCases[] = {
    // Width is capped by the digits of `highest`, and stops early once one more
    // digit could only overflow it.
    {__LINE__, 1, 31, "45", 4, 1, "4 then 5 would exceed 31: leave the 5"},
    {__LINE__, 1, 31, "32", fails, untouched, "3 could still grow, so 32 is taken and rejected"},
    {__LINE__, 1, 31, "0", fails, untouched, "below the range"},
    {__LINE__, 1, 31, "00", fails, untouched, "two zeros are still zero"},
    {__LINE__, 1, 31, "05", 5, 2, "a leading zero is one of the two digits"},
    {__LINE__, 1, 31, "005", fails, untouched, "budget spent on zeros"},
    {__LINE__, 1, 31, "9", 9, 1, "single digit at the end of input"},
    {__LINE__, 1, 31, "310", 31, 2, "two digits at most"},
    {__LINE__, 1, 12, "13", fails, untouched, "1 could grow to 1x, 13 is out of range"},
    {__LINE__, 1, 12, "1x", 1, 1, "stops at a non-digit"},
    {__LINE__, 1, 12, "12", 12, 2, "upper bound is inclusive"},
    {__LINE__, 1, 12, "2021", 2, 1, "2 then any digit exceeds 12"},
    {__LINE__, 0, 23, "30", 3, 1, "3 then 0 would be 30 > 23"},
    {__LINE__, 0, 23, "24", fails, untouched, "2 could grow, 24 is out"},
    {__LINE__, 0, 23, "23", 23, 2, "upper bound"},
    {__LINE__, 0, 61, "61", 61, 2, "leap seconds up to 61"},
    {__LINE__, 0, 61, "62", fails, untouched, "one past"},
    {__LINE__, 0, 61, "7", 7, 1, "7 then any digit exceeds 61"},
    {__LINE__, 1, 366, "366", 366, 3, "three digits for 366"},
    {__LINE__, 1, 366, "367", fails, untouched, "one past"},
    {__LINE__, 1, 366, "032", 32, 3, "leading zero counts against three"},
    {__LINE__, 1, 366, "0001", fails, untouched, "000 spends the budget, 0 is below"},
    {__LINE__, 1, 366, "40", 40, 2, "40 then a digit exceeds 366"},
    {__LINE__, 0, 9999, "20210", 2021, 4, "four digits at most"},
    {__LINE__, 0, 9999, "0", 0, 1, "zero is in range"},
    {__LINE__, 0, 9999, "0000", 0, 4, "zeros are digits"},
    {__LINE__, 0, 9999, "9999", 9999, 4, "largest value"},
    {__LINE__, 0, 6, "7", fails, untouched, "one digit only, out of range"},
    {__LINE__, 0, 6, "06", 0, 1, "one-digit budget leaves the 6"},
    {__LINE__, 0, 99, "99", 99, 2, "two digits"},
    // Nothing that is not an ASCII digit starts a number.
    {__LINE__, 0, 9999, "-5", fails, 0, "no sign"},
    {__LINE__, 0, 9999, "+5", fails, 0, "no sign"},
    {__LINE__, 0, 9999, " 5", fails, 0, "no leading white space"},
    {__LINE__, 0, 9999, "", fails, 0, "end of input"},
    {__LINE__, 0, 9999, "\xB5", fails, 0, "high-bit byte is not a digit"},
    {__LINE__, 0, 9999, "1\xB9", 1, 1, "high-bit byte ends the number"},
};

// Each row through the library's reader and through the rule as first
// stated, which the differential test and the fuzzer rely on as an oracle.
TEST(ReadNumberField, ReadsWithinRangeAndDigitBudget) {
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.why);
        for (auto* read : {&readWithLibrary, &reference::readNumberField}) {
            const char* cursor = c.input;
            int destination = -12345;
            const bool ok = read(cursor, destination, c.lowest, c.highest);
            if (c.value == fails) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(destination, -12345) << "destination written on failure";
                if (c.consumed == 0) {
                    EXPECT_EQ(cursor, c.input);
                }
            } else {
                EXPECT_TRUE(ok);
                EXPECT_EQ(destination, c.value);
                EXPECT_EQ(cursor - c.input, c.consumed);
            }
        }
    }
}

} // namespace

namespace {

// For every range the parser uses, the library's reader must give the same
// result, value and cursor as the rule as first stated on every string of up
// to five bytes over digits and bytes that stop a number.
template <int Lowest, int Highest> void expectSameAsGeneral() {
    // Digits, their neighbours in ASCII, a letter and a high byte.
    const char alphabet[] = "0123456789/:x\xb9";
    constexpr int letters = sizeof alphabet - 1;
    char input[6] = {};
    const auto check = [&] {
        const char* general = input;
        const char* fixed = input;
        int generalValue = -1;
        int fixedValue = -1;
        const bool generalOk = reference::readNumberField(general, generalValue, Lowest, Highest);
        const bool fixedOk = readNumberField<Lowest, Highest>(fixed, fixedValue);
        ASSERT_EQ(generalOk, fixedOk) << input << " in " << Lowest << "-" << Highest;
        ASSERT_EQ(generalValue, fixedValue) << input;
        if (generalOk) {
            ASSERT_EQ(general, fixed) << input;
        }
    };
    for (int length = 0; length <= 5; ++length) {
        input[length] = '\0';
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= letters;
        for (int n = 0; n < combinations; ++n) {
            int rest = n;
            for (int i = 0; i < length; ++i, rest /= letters)
                input[i] = alphabet[rest % letters];
            check();
        }
    }
}

TEST(ReadNumberField, CompileTimeBoundsGiveTheSameResults) {
    expectSameAsGeneral<0, 6>();
    expectSameAsGeneral<0, 23>();
    expectSameAsGeneral<0, 53>();
    expectSameAsGeneral<0, 59>();
    expectSameAsGeneral<0, 61>();
    expectSameAsGeneral<0, 99>();
    expectSameAsGeneral<0, 9999>();
    expectSameAsGeneral<1, 12>();
    expectSameAsGeneral<1, 31>();
    expectSameAsGeneral<1, 366>();
}

} // namespace
