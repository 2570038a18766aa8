#include "format_elements.h"

#include <cctype>

#include "escape.h"

namespace parse_date {
namespace {

// The directives of the format language and the modifiers each accepts; what
// the library's table says, seen from outside. Then the tool's own.
struct DirectiveInfo {
    char conversion;
    const char* modifiers; // accepted besides none
    FormatFields sets;
    bool toolOnly = false;
};

//                                  wday   yday   year   mon    mday   hour   min    sec
constexpr FormatFields none{};
constexpr FormatFields weekday{true, false, false, false, false, false, false, false};
constexpr FormatFields dayOfYear{false, true, false, false, false, false, false, false};
constexpr FormatFields year{false, false, true, false, false, false, false, false};
constexpr FormatFields month{false, false, false, true, false, false, false, false};
constexpr FormatFields dayOfMonth{false, false, false, false, true, false, false, false};
constexpr FormatFields hour{false, false, false, false, false, true, false, false};
constexpr FormatFields minute{false, false, false, false, false, false, true, false};
constexpr FormatFields second{false, false, false, false, false, false, false, true};
constexpr FormatFields date{false, false, true, true, true, false, false, false};
constexpr FormatFields hourMinute{false, false, false, false, false, true, true, false};
constexpr FormatFields time{false, false, false, false, false, true, true, true};
constexpr FormatFields dateAndTime{false, false, true, true, true, true, true, true};
constexpr FormatFields offset{false, false, false, false, false, false, false, false, true};
constexpr FormatFields fraction{false, false, false, false, false, false, false, false,
                                false, true};
constexpr FormatFields epoch{false, false, true, true, true, true, true, true, false, false, true};

// %p adjusts the hour, so it counts as storing it.
constexpr DirectiveInfo directives[] = {
    {'%', "EO", none},     {'a', "", weekday},     {'A', "", weekday},     {'b', "", month},
    {'B', "", month},      {'h', "", month},       {'C', "E", year},       {'c', "E", dateAndTime},
    {'D', "", date},       {'d', "O", dayOfMonth}, {'e', "O", dayOfMonth}, {'H', "O", hour},
    {'I', "O", hour},      {'j', "", dayOfYear},   {'k', "", hour},        {'l', "", hour},
    {'M', "O", minute},    {'m', "O", month},      {'n', "", none},        {'p', "", hour},
    {'R', "", hourMinute}, {'r', "", time},        {'S', "O", second},     {'T', "", time},
    {'t', "", none},       {'U', "O", none},       {'W', "O", none},       {'w', "O", weekday},
    {'X', "E", time},      {'x', "E", date},       {'Y', "E", year},       {'y', "EO", year},
    // The tool's: read by parse-date itself, or (%F) spelled out for the library.
    {'z', "", offset, true},   {'f', "", fraction, true}, {'s', "", epoch, true},
    {'F', "", date, true},
};

const DirectiveInfo* findDirective(char conversion) {
    for (const DirectiveInfo& d : directives) {
        if (d.conversion == conversion) return &d;
    }
    return nullptr;
}

bool accepts(const DirectiveInfo& d, char modifier) {
    for (const char* m = d.modifiers; *m != '\0'; ++m) {
        if (*m == modifier) return true;
    }
    return false;
}

void add(FormatFields& to, const FormatFields& from) {
    to.weekday = to.weekday || from.weekday;
    to.dayOfYear = to.dayOfYear || from.dayOfYear;
    to.year = to.year || from.year;
    to.month = to.month || from.month;
    to.dayOfMonth = to.dayOfMonth || from.dayOfMonth;
    to.hour = to.hour || from.hour;
    to.minute = to.minute || from.minute;
    to.second = to.second || from.second;
    to.offset = to.offset || from.offset;
    to.fraction = to.fraction || from.fraction;
    to.epoch = to.epoch || from.epoch;
}

std::string quoted(const std::string& format, std::size_t begin, std::size_t end) {
    std::string out;
    appendQuoted(out, format.data() + begin, end - begin);
    return out;
}

} // namespace

ParsedFormat parseFormat(const std::string& format) {
    ParsedFormat result;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t begin = i;
        const char c = format[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            result.elements.push_back({FormatElement::Kind::whiteSpace, begin, ++i});
            continue;
        }
        if (c != '%') {
            result.elements.push_back({FormatElement::Kind::literal, begin, ++i});
            continue;
        }
        ++i;
        char modifier = 0;
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) {
            modifier = format[i++];
        }
        if (i >= format.size()) {
            result.error = "FORMAT ends in the middle of the directive " +
                           quoted(format, begin, format.size());
            return result;
        }
        const DirectiveInfo* d = findDirective(format[i]);
        ++i;
        if (d == nullptr) {
            result.error = "FORMAT has " + quoted(format, begin, i) + ", which is no directive";
            return result;
        }
        if (modifier != 0 && !accepts(*d, modifier)) {
            result.error = "FORMAT has " + quoted(format, begin, i) + ": %" +
                           std::string(1, d->conversion) + " takes no " + std::string(1, modifier) +
                           " modifier";
            return result;
        }
        add(result.fields, d->sets);
        result.elements.push_back(
            {d->toolOnly ? FormatElement::Kind::toolDirective : FormatElement::Kind::directive,
             begin, i});
    }
    return result;
}

} // namespace parse_date
