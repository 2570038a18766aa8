// The library against the plain reference parser on many random formats and
// inputs built to get deep into each other: same result, same record bytes.
#include "korvane/date_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "reference/reference_parser.h"
#include "tm_fixture.h"

namespace {

using namespace testing_support;

// Builds a format and a matching input side by side, so that parses run deep before they fail.
// Every choice draws from one engine, so an added or removed pick changes all later cases.
class CaseGenerator {
  public:
    explicit CaseGenerator(unsigned seed) : random_(seed) {}

    // A format of directives (valid or not, with or without modifiers),
    // literals and white space, and an input rendered from it, then mutated.
    void next(std::string& format, std::string& input) {
        format.clear();
        input.clear();
        const int elements = pick(0, 6);
        for (int i = 0; i < elements; ++i) {
            if (pick(0, 3) == 0) {
                // A '%' drawn here goes into the format undoubled, so it joins with whatever the
                // next element appends, or ends the format as an unfinished directive.
                const char literal = oneOf(" \t-/:,.%Tx\xA0");
                format += literal;
                input +=
                    (literal == ' ' || literal == '\t') ? whiteSpace() : std::string(1, literal);
            } else {
                const char conversion = oneOf("%aAbBhCcDdeHIjklMmnprRStTUWwXxYyEOqFz");
                format += '%';
                // One directive in six gets a modifier, whether or not that conversion allows it;
                // the input is rendered as if it had none.
                if (pick(0, 5) == 0) format += oneOf("EO");
                format += conversion;
                input += render(conversion);
            }
        }
        // Two thirds of the inputs skip this step; the rest get one to three bytes overwritten,
        // possibly the same byte twice.
        const int mutations = pick(0, 2) == 0 ? pick(1, 3) : 0;
        // The empty check keeps the index range valid: with no bytes, pick would be asked for 0 to
        // -1.
        for (int i = 0; i < mutations && !input.empty(); ++i) {
            input[static_cast<std::size_t>(pick(0, static_cast<int>(input.size()) - 1))] =
                oneOf("0159 :/APMaSJx\t");
        }
        if (pick(0, 8) == 0 && !input.empty()) input.pop_back();
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  private:
    char oneOf(const char* choices) {
        // Stops at the last character, so the terminator is never drawn.
        return choices[pick(0, static_cast<int>(std::char_traits<char>::length(choices)) - 1)];
    }

    std::string digits(int maxLength) {
        std::string s;
        const int length = pick(1, maxLength);
        for (int i = 0; i < length; ++i)
            s += static_cast<char>('0' + pick(0, 9));
        return s;
    }

    // The empty run is included because white space in a format also matches no input at all.
    std::string whiteSpace() {
        static const char* const runs[] = {"", " ", "  ", "\t", " \n", "\v\f\r"};
        return runs[pick(0, 5)];
    }

    // Yields a three-letter abbreviation, a prefix of any length (even empty), a name with a
    // lowercase first letter, or, two times in five, the full name.
    std::string name(const char* const* full, int count) {
        std::string n = full[pick(0, count - 1)];
        switch (pick(0, 4)) {
        case 0:
            return n.substr(0, 3);
        case 1:
            return n.substr(0, static_cast<std::size_t>(pick(0, static_cast<int>(n.size()))));
        case 2:
            // In ASCII, lowercase is 32 above uppercase: 'S' (83) becomes 's' (115), which the
            // case-sensitive match must reject.
            n[0] = static_cast<char>(n[0] + 32);
            return n;
        default:
            return n;
        }
    }

    // Numbers have random digits and may be one longer than the field reads, as with five for %Y,
    // so range failures and leftover digits both occur. Composites are spelled out from their
    // parts.
    std::string render(char conversion) {
        switch (conversion) {
        case '%':
            return "%";
        case 'a':
        case 'A':
            return name(reference::fullDays, 7);
        case 'b':
        case 'B':
        case 'h':
            return name(reference::fullMonths, 12);
        case 'Y':
            return digits(5);
        case 'j':
            return digits(4);
        case 'c':
            return render('x') + " " + render('X');
        case 'D':
        case 'x':
            return digits(2) + "/" + digits(2) + "/" + digits(3);
        case 'R':
            return digits(2) + ":" + digits(2);
        case 'T':
        case 'X':
            return digits(2) + ":" + digits(2) + ":" + digits(2);
        case 'r':
            return digits(2) + ":" + digits(2) + ":" + digits(2) + " " + render('p');
        case 'p':
            return pick(0, 3) == 0 ? "pm" : (pick(0, 1) == 0 ? "AM" : "PM");
        case 'n':
        case 't':
            return whiteSpace();
        // Covers the remaining numeric directives and also the unsupported ones, such as %q and
        // %F, where the input hardly matters.
        default:
            return digits(3);
        }
    }

    std::mt19937 random_;
};

TEST(Differential, AgreesWithTheReferenceParser) {
    // The fixed seed makes a failure repeat on the next run of the same build.
    CaseGenerator generate(20210307);
    std::string format;
    std::string input;
    int successes = 0;
    for (int i = 0; i < 300000; ++i) {
        generate.next(format, input);
        // Callers' hours and years vary, to reach the hour rule and year composition.
        const FieldValue presets[] = {{Field::hour, generate.pick(-3, 14)},
                                      {Field::year, generate.pick(-2000, 9000)}};
        // Both records start with the same markers and presets, so a byte that differs later was
        // written by only one parser or written differently.
        tm ours = markedRecord(presets);
        tm theirs = markedRecord(presets);
        const char* end = DateParser::windowsStrptime(input.c_str(), format.c_str(), &ours);
        const char* expected = reference::parse(input.c_str(), format.c_str(), &theirs);
        if (end != nullptr) ++successes;
        // Comparing addresses works because both parsers read the same input buffer; null on both
        // sides counts as agreement.
        ASSERT_EQ(end, expected) << '"' << format << "\" on \"" << input << '"';
        // Checked after failed parses too, since fields stored before a mismatch stay in the
        // record.
        ASSERT_TRUE(sameBytes(ours, theirs))
            << '"' << format << "\" on \"" << input << "\": " << describe(ours) << " vs "
            << describe(theirs);
    }
    // The generator must reach past the first mismatch often enough to matter.
    EXPECT_GT(successes, 30000);
}

} // namespace
