// The match finder with its prefilter against the same finder running every
// FORMAT at every offset: the table of log shapes over texts of each row's
// shape, cut and bent at every byte, searched and anchored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_check.h"
#include "format_plan.h"
#include "log_shapes.h"
#include "match_finder.h"

namespace ts = korvane::timestamps;

namespace {

// A text of FORMAT's shape, one value for each directive.
std::string exampleOf(const std::string& format) {
    std::string text;
    const ts::ParsedFormat parsed = ts::parseFormat(format);
    for (const ts::FormatElement& element : parsed.elements) {
        if (element.kind == ts::FormatElement::Kind::whiteSpace) {
            text += ' ';
            continue;
        }
        if (element.kind == ts::FormatElement::Kind::literal) {
            text.append(format, element.begin, element.end - element.begin);
            continue;
        }
        switch (format[element.end - 1]) {
        case 'Y':
            text += "2021";
            break;
        case 'y':
            text += "21";
            break;
        case 'm':
            text += "03";
            break;
        case 'd':
            text += "07";
            break;
        case 'e':
            text += " 7";
            break;
        case 'j':
            text += "066";
            break;
        case '@':
            text += "@4000000060448f5b1d3a5c2c";
            break;
        case 'H':
            text += "14";
            break;
        case 'I':
            text += "02";
            break;
        case 'M':
            text += "05";
            break;
        case 'S':
            text += "09";
            break;
        case 'b':
            text += "Mar";
            break;
        case 'a':
            text += "Sun";
            break;
        case 'p':
            text += "PM";
            break;
        case 'f':
            text += "123456";
            break;
        case 'z':
            text += "+01:00";
            break;
        case 'Z':
            text += "UTC";
            break;
        case 's':
            text += "1615125909";
            break;
        case 'Q':
            text += "1615125909123";
            break;
        case 'n':
            text += '\n';
            break;
        default:
            ADD_FAILURE() << "no example for " << format;
            break;
        }
    }
    return text;
}

// Every FORMAT's example, and each of them cut, with a byte replaced, a
// byte left out or text before and after it.
std::vector<std::string> bentTexts(const std::vector<std::string>& formats) {
    std::vector<std::string> texts;
    const char replacements[] = {'0', '9', ' ', 'x', ':', 'M', '\0'};
    for (const std::string& format : formats) {
        const std::string example = exampleOf(format);
        texts.push_back(example);
        texts.push_back("app[42]: " + example + " started");
        texts.push_back("1" + example);
        texts.push_back(example + "1 x");
        // Growing, one after the other: a text that ends where the last one
        // did not must not take the last one's answer.
        for (std::size_t i = 1; i <= example.size(); ++i) {
            texts.push_back(example.substr(0, i));
        }
        for (std::size_t i = 0; i < example.size(); ++i) {
            texts.push_back(example.substr(0, i));
            texts.push_back(example.substr(0, i) + example.substr(i + 1));
            for (const char c : replacements) {
                std::string bent = example;
                bent[i] = c;
                texts.push_back(bent);
            }
        }
    }
    return texts;
}

void expectSameMatch(ts::MatchFinder& filtered, ts::MatchFinder& plain, const std::string& text) {
    std::string a = text;
    std::string b = text;
    ts::Match x;
    ts::Match y;
    const bool found = filtered.find(&a[0], a.size(), x);
    ASSERT_EQ(found, plain.find(&b[0], b.size(), y)) << '"' << text << '"';
    if (!found) return;
    EXPECT_EQ(x.begin - a.data(), y.begin - b.data()) << '"' << text << '"';
    EXPECT_EQ(x.end - a.data(), y.end - b.data()) << '"' << text << '"';
    EXPECT_EQ(x.format, y.format) << '"' << text << '"';
    EXPECT_EQ(x.t.tm_year, y.t.tm_year);
    EXPECT_EQ(x.t.tm_mon, y.t.tm_mon);
    EXPECT_EQ(x.t.tm_mday, y.t.tm_mday);
    EXPECT_EQ(x.t.tm_hour, y.t.tm_hour);
    EXPECT_EQ(x.t.tm_min, y.t.tm_min);
    EXPECT_EQ(x.t.tm_sec, y.t.tm_sec);
    EXPECT_EQ(x.tool.fraction, y.tool.fraction);
    EXPECT_EQ(x.tool.offsetSeconds, y.tool.offsetSeconds);
    EXPECT_EQ(x.tool.epoch, y.tool.epoch);
}

struct FinderRow {
    const char* what;
    bool search;
    bool toTheEnd;
    bool restAllowed;
};

TEST(MatchPrefilter, FindsWhatEveryFormatAtEveryOffsetFinds) {
    const FinderRow rows[] = {
        {"detection: searched, text after", true, false, true},
        {"several -F at the start, the longest to the end", false, true, false},
        {"several -F searched, text after", true, true, true},
        {"several -F at the start, text after", false, false, true},
    };
    std::vector<std::string> table;
    for (std::size_t row = 0; row < ts::logShapeCount; ++row) {
        table.emplace_back(ts::logShapes[row].format);
    }
    // FORMATs that begin others, the shorter first: where what the longer
    // adds may take no byte, the shorter one's match is as long and wins.
    const std::vector<std::string> prefixes = {
        "%Y-%m-%d", "%Y-%m-%d ", "%Y-%m-%d%n", "%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S",
        "%I:%M",    "%I:%M %p",  "%H:%M",      "%H:%M:%S",       "%H:%M:%S.%f"};
    for (const auto& formats : {table, prefixes}) {
        const std::vector<std::string> texts = bentTexts(formats);
        for (const FinderRow& row : rows) {
            SCOPED_TRACE(testing::Message() << row.what << ", " << formats.size() << " FORMATs");
            ts::PlanSettings settings;
            settings.search = row.search;
            settings.restAllowed = row.restAllowed;
            std::vector<ts::FormatPlan> plans;
            plans.reserve(formats.size());
            for (const std::string& format : formats) {
                plans.emplace_back(format, ts::parseFormat(format), settings);
            }
            ts::MatchFinder filtered(plans, row.search, row.toTheEnd);
            ts::MatchFinder plain(plans, row.search, row.toTheEnd, false, false);
            for (const std::string& text : texts) {
                expectSameMatch(filtered, plain, text);
            }
        }
    }
}

} // namespace
