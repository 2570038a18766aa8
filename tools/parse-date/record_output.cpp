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

void appendLabel(std::string& out, InputLabel label) {
    out += "{\"";
    out += label.kind;
    out += "\":";
    appendNumber(out, static_cast<long long>(label.number), 1);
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

void appendEpochLine(std::string& out, long long seconds) {
    appendNumber(out, seconds, 1);
    out += '\n';
}

void appendJsonRecord(std::string& out, InputLabel label, const tm& t, std::size_t consumed,
                      const char* rest, std::size_t restLength, const long long* epoch) {
    const struct {
        const char* key;
        int value;
    } fields[] = {
        {",\"tm_sec\":", t.tm_sec},   {",\"tm_min\":", t.tm_min},   {",\"tm_hour\":", t.tm_hour},
        {",\"tm_mday\":", t.tm_mday}, {",\"tm_mon\":", t.tm_mon},   {",\"tm_year\":", t.tm_year},
        {",\"tm_wday\":", t.tm_wday}, {",\"tm_yday\":", t.tm_yday}, {",\"tm_isdst\":", t.tm_isdst},
    };
    appendLabel(out, label);
    for (const auto& f : fields) {
        out += f.key;
        appendNumber(out, f.value, 1);
    }
    out += ",\"consumed\":";
    appendNumber(out, static_cast<long long>(consumed), 1);
    // Lossless: text a reader takes as it is, or, when the bytes are not
    // UTF-8 (which a JSON string cannot carry), their hexadecimal.
    if (isValidUtf8(rest, restLength)) {
        out += ",\"rest\":";
        appendJsonString(out, rest, restLength);
    } else {
        out += ",\"rest_hex\":";
        appendJsonHex(out, rest, restLength);
    }
    if (epoch != nullptr) {
        out += ",\"epoch\":";
        appendNumber(out, *epoch, 1);
    }
    out += "}\n";
}

void appendJsonError(std::string& out, InputLabel label, const std::string& error) {
    appendLabel(out, label);
    out += ",\"error\":";
    appendJsonString(out, error.data(), error.size());
    out += "}\n";
}

} // namespace parse_date
