#include "korvane/date_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parse_cases.h"

namespace testing_support {
// GoogleTest names a table by its name rather than dumping its bytes.
inline void PrintTo(const CaseTable& table, std::ostream* out) {
    *out << table.name;
}
} // namespace testing_support

namespace {

using namespace testing_support;

// Each named table of parse_cases.h, row by row, through both entry points.
class ParseTable : public ::testing::TestWithParam<CaseTable> {};

TEST_P(ParseTable, EveryRowParsesAsStated) {
    const CaseTable& table = GetParam();
    for (size_t i = 0; i < table.count; ++i) {
        char failure[512];
        EXPECT_TRUE(runParseCase(table.rows[i], DateParser::windowsStrptime,
                                 DateParser::CDateParser::strpTime, failure, sizeof failure))
            << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(DateParser, ParseTable, ::testing::ValuesIn(caseTables),
                         [](const ::testing::TestParamInfo<CaseTable>& param) {
                             return std::string(param.param.name);
                         });

// Every byte but the terminator and '%' is a literal that matches itself (a
// white-space byte matches as white space), and sits in the walk's per-byte
// dispatch like any other.
TEST(DateParser, EveryOtherByteIsALiteral) {
    for (int b = 1; b < 256; ++b) {
        if (b == '%') continue;
        const char text[3] = {static_cast<char>(b), 'x', '\0'};
        tm t = markedRecord();
        const tm before = t;
        EXPECT_EQ(DateParser::windowsStrptime(text, text, &t), text + 2) << "byte " << b;
        EXPECT_TRUE(sameBytes(t, before)) << "byte " << b;
    }
}

TEST(DateParser, NullArgumentsReturnNullAndTouchNothing) {
    const tm before = markedRecord();
    tm t = before;
    EXPECT_EQ(DateParser::windowsStrptime(nullptr, "%Y", &t), nullptr);
    EXPECT_EQ(DateParser::windowsStrptime("2021", nullptr, &t), nullptr);
    EXPECT_EQ(DateParser::windowsStrptime("2021", "%Y", nullptr), nullptr);
    EXPECT_EQ(DateParser::CDateParser::strpTime(nullptr, "%Y", &t), nullptr);
    EXPECT_TRUE(sameBytes(t, before));
}

TEST(DateParser, AssignmentHasNoEffect) {
    DateParser::CDateParser a;
    const DateParser::CDateParser b;
    DateParser::CDateParser& result = (a = b);
    EXPECT_EQ(&result, &a);
}

} // namespace
