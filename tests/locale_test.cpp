// The walk under a locale in which '%' and 0xA0 (no-break space, in
// ISO-8859-1) are white space. No installed locale is like that, so the test
// makes one with localedef and finds it through LOCPATH; it is skipped where
// localedef or the "i18n" locale source is missing. A '%' that is white space
// never starts a directive: the format's white-space rule comes first.
#include "korvane/date_parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ctype.h>
#include <unistd.h>

#include "parse_cases.h"

namespace {

using namespace testing_support;

const char* const localeName = "korvane_percent_space";

const ParseCase percentIsSpaceCases[] = {
    // '%' and 0xA0 in the input are skipped like any white space.
    {__LINE__, " x", "%\xA0\t x", 5, {}},
    // '%' in the format is white space; the 'Y' after it is a literal.
    {__LINE__, "%Y", " \xA0Y", 3, {}},
    {__LINE__, "%Y", "2021", fails, {}},
    {__LINE__, "%%", "%%x", 2, {}},
    // A trailing '%' is white space too, not an unfinished directive.
    {__LINE__, "a%", "a", 1, {}},
    {__LINE__, "\xA0x", "x", 1, {}},
    {__LINE__, "%d-%m", "%d-\xA0m", 5, {}},
};

class PercentIsSpaceLocale : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char directory[] = "/tmp/korvane-locale-XXXXXX";
        if (mkdtemp(directory) == nullptr) return;
        directory_ = directory;
        const std::string source = directory_ + "/source";
        FILE* file = std::fopen(source.c_str(), "w");
        if (file == nullptr) return;
        const bool written = std::fputs("comment_char #\nescape_char /\nLC_CTYPE\ncopy \"i18n\"\n"
                                        "space <U0025>;<U00A0>\nEND LC_CTYPE\n",
                                        file) >= 0;
        if (std::fclose(file) != 0 || !written) return;
        // localedef reports the categories the source leaves out, and says so
        // in its status: whether it made LC_CTYPE is what counts.
        const std::string made = directory_ + "/" + localeName;
        // The localedef that runs may be the build machine's, under an
        // emulator: the files follow this program's byte order, not its.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        const char* const byteOrder = " --big-endian";
#else
        const char* const byteOrder = " --little-endian";
#endif
        const std::string command = std::string("localedef -c") + byteOrder + " -i '" + source +
                                    "' -f ISO-8859-1 '" + made + "' >/dev/null 2>&1";
        static_cast<void>(std::system(command.c_str()));
        if (access((made + "/LC_CTYPE").c_str(), R_OK) != 0) return;
        setenv("LOCPATH", directory_.c_str(), 1);
        made_ = true;
    }

    static void TearDownTestSuite() {
        unsetenv("LOCPATH");
        if (!directory_.empty()) {
            const std::string command = "rm -rf '" + directory_ + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    void SetUp() override {
        if (!made_) GTEST_SKIP() << "localedef or the i18n locale source is missing";
        ASSERT_NE(std::setlocale(LC_CTYPE, localeName), nullptr);
        // The locale is what the rows assume, or they would prove nothing.
        ASSERT_TRUE(isspace('%') && isspace(0xA0));
    }

    void TearDown() override {
        EXPECT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    }

    static std::string directory_;
    static bool made_;
};

std::string PercentIsSpaceLocale::directory_;
bool PercentIsSpaceLocale::made_ = false;

TEST_F(PercentIsSpaceLocale, EveryRowParsesAsStated) {
    for (const ParseCase& row : percentIsSpaceCases) {
        char failure[512];
        EXPECT_TRUE(runParseCase(row, DateParser::windowsStrptime,
                                 DateParser::CDateParser::strpTime, failure, sizeof failure))
            << failure;
    }
}

// Every byte is white space exactly when the locale's isspace says so.
TEST_F(PercentIsSpaceLocale, EveryByteIsWhiteSpaceAsIsspaceSays) {
    for (int b = 1; b < 256; ++b) {
        const char input[3] = {static_cast<char>(b), 'z', '\0'};
        tm t = markedRecord();
        const bool skipped = DateParser::windowsStrptime(input, " z", &t) == input + 2;
        EXPECT_EQ(skipped, isspace(b) != 0) << "byte " << b;
    }
}

} // namespace
