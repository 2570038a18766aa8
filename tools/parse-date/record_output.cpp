#include "record_output.h"

#include "escape.h"

namespace parse_date {
namespace {

// Decimal with at least `width` digits; widened through long long so that
// even INT_MIN + 1900 prints correctly.
void appendNumber(std::string& out, long long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        out += '-';
    }
    for (int pad = n; pad < width; ++pad) {
        out += '0';
    }
    while (n > 0) {
        out += digits[--n];
    }
}

} // namespace

void appendIsoLine(std::string& out, const tm& t) {
    appendNumber(out, static_cast<long long>(t.tm_year) + 1900, 4);
    out += '-';
    appendNumber(out, static_cast<long long>(t.tm_mon) + 1, 2);
    out += '-';
    appendNumber(out, t.tm_mday, 2);
    out += 'T';
    appendNumber(out, t.tm_hour, 2);
    out += ':';
    appendNumber(out, t.tm_min, 2);
    out += ':';
    appendNumber(out, t.tm_sec, 2);
    out += '\n';
}

void appendJsonLine(std::string& out, const tm& t, std::size_t consumed, const char* rest,
                    std::size_t restLength) {
    const struct {
        const char* key;
        int value;
    } fields[] = {
        {"{\"tm_sec\":", t.tm_sec},   {",\"tm_min\":", t.tm_min},   {",\"tm_hour\":", t.tm_hour},
        {",\"tm_mday\":", t.tm_mday}, {",\"tm_mon\":", t.tm_mon},   {",\"tm_year\":", t.tm_year},
        {",\"tm_wday\":", t.tm_wday}, {",\"tm_yday\":", t.tm_yday}, {",\"tm_isdst\":", t.tm_isdst},
    };
    for (const auto& f : fields) {
        out += f.key;
        appendNumber(out, f.value, 1);
    }
    out += ",\"consumed\":";
    appendNumber(out, static_cast<long long>(consumed), 1);
    out += ",\"rest\":";
    appendJsonString(out, rest, restLength);
    out += "}\n";
}

} // namespace parse_date
