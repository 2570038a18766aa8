#include "korvane/date_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "white_space.h"

namespace {

// The parser's classifier must answer exactly as the C library's isspace does
// under the current locale, for every byte.
void expectClassifierMatchesIsspace() {
    const DateParser::detail::WhiteSpace isSpace;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        EXPECT_EQ(isSpace(c), std::isspace(b) != 0) << "byte " << b;
        // And the parser's behaviour follows it: a format space skips the byte.
        const char input[2] = {c, '\0'};
        tm t{};
        const char* end = DateParser::windowsStrptime(input, " ", &t);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end - input, (b != 0 && std::isspace(b)) ? 1 : 0) << "byte " << b;
    }
}

TEST(WhiteSpace, CLocaleHasExactlySixSpaceBytes) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const std::string expected = " \t\n\v\f\r";
    const DateParser::detail::WhiteSpace isSpace;
    for (int b = 1; b < 256; ++b) {
        const bool space = expected.find(static_cast<char>(b)) != std::string::npos;
        EXPECT_EQ(isSpace(static_cast<char>(b)), space) << "byte " << b;
    }
    expectClassifierMatchesIsspace();
}

TEST(WhiteSpace, FollowsTheCurrentLocale) {
    for (const char* name : {"C.UTF-8", "en_US.UTF-8", "en_US.ISO-8859-1", "de_DE", ".1252", ".932",
                             "French_France.1252"}) {
        if (std::setlocale(LC_ALL, name) == nullptr) {
            continue;
        }
        SCOPED_TRACE(name);
        expectClassifierMatchesIsspace();
    }
    EXPECT_NE(std::setlocale(LC_ALL, "C"), nullptr);
}

} // namespace
