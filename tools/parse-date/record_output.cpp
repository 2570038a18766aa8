#include "record_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "digit_pairs.h"
#include "escape.h"

namespace parse_date {
namespace {

constexpr std::size_t quotedFileLimit = 200;

// Decimal with at least `width` digits; widened through long long so that
// even INT_MIN + 1900 prints correctly.
void appendNumber(std::string& out, long long value, int width) {
    char text[48];
    char* end = text + sizeof text;
    char* c = end;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Two digits a division: an epoch's ten digits in five.
    while (magnitude >= 100) {
        const auto pair = static_cast<std::size_t>(magnitude % 100) * 2;
        magnitude /= 100;
        *--c = digitPairTable.at[pair + 1];
        *--c = digitPairTable.at[pair];
    }
    if (magnitude >= 10) {
        const auto pair = static_cast<std::size_t>(magnitude) * 2;
        *--c = digitPairTable.at[pair + 1];
        *--c = digitPairTable.at[pair];
    } else {
        *--c = static_cast<char>('0' + magnitude);
    }
    // Widths asked for here are a few digits: 4 for a year, 9 for a fraction.
    for (int digits = static_cast<int>(end - c); digits < width && c > text + 1; ++digits) {
        *--c = '0';
    }
    if (value < 0) {
        *--c = '-';
    }
    out.append(c, static_cast<std::size_t>(end - c));
}

// The opening brace and what the record is about; no key at all for
// standard input that could not be read.
void appendLabel(std::string& out, InputLabel label) {
    out += '{';
    if (label.file != nullptr) {
        const std::string& file = *label.file;
        // A file name need not be UTF-8, which a JSON string cannot carry.
        if (isValidUtf8(file.data(), file.size())) {
            out += "\"file\":";
            appendJsonString(out, file.data(), file.size());
        } else {
            out += "\"file_hex\":";
            appendJsonHex(out, file.data(), file.size());
        }
    }
    if (label.kind != nullptr) {
        if (label.file != nullptr) out += ',';
        out += '"';
        out += label.kind;
        out += "\":";
        appendNumber(out, static_cast<long long>(label.number), 1);
    }
}

} // namespace

// A plain file name is shown bare, as compilers show it; one with bytes a
// terminal or a one-line message cannot take is quoted and escaped.
void appendMessageLabel(std::string& out, InputLabel label) {
    if (label.file != nullptr) {
        const std::string& file = *label.file;
        bool plain = !file.empty();
        for (const char c : file) {
            plain = plain && c > ' ' && c <= '~' && c != '"' && c != '\\';
        }
        if (plain) {
            out += file;
        } else {
            appendQuoted(out, file.data(), file.size(), quotedFileLimit);
        }
        out += ':';
    } else {
        out += label.kind;
        out += ' ';
    }
    appendNumber(out, static_cast<long long>(label.number), 1);
}

void appendIso(std::string& out, const tm& t) {
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    const auto inTwoDigits = [](int value) { return value >= 0 && value <= 99; };
    if (year >= 0 && year <= 9999 && inTwoDigits(t.tm_mon + 1) && inTwoDigits(t.tm_mday) &&
        inTwoDigits(t.tm_hour) && inTwoDigits(t.tm_min) && inTwoDigits(t.tm_sec)) {
        // The common case, written at once: a line's worth of output per
        // parsed line makes this the hot spot of a plain run.
        char text[] = "0000-00-00T00:00:00";
        const auto put = [&text](int at, int value) { putDigitPair(text + at, value); };
        const int y = static_cast<int>(year);
        put(0, y / 100);
        put(2, y % 100);
        put(5, t.tm_mon + 1);
        put(8, t.tm_mday);
        put(11, t.tm_hour);
        put(14, t.tm_min);
        put(17, t.tm_sec);
        out.append(text, sizeof text - 1);
        return;
    }
    appendNumber(out, year, 4);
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
}

void appendFraction(std::string& out, const Instant& instant) {
    if (instant.fractionDigits == 0) return;
    out += '.';
    appendNumber(out, instant.fraction, instant.fractionDigits);
}

void appendOffset(std::string& out, int seconds, bool utc) {
    if (utc && seconds == 0) {
        out += 'Z';
        return;
    }
    out += seconds < 0 ? '-' : '+';
    const int magnitude = seconds < 0 ? -seconds : seconds;
    appendNumber(out, magnitude / 3600, 2);
    out += ':';
    appendNumber(out, magnitude / 60 % 60, 2);
    if (magnitude % 60 != 0) {
        out += ':';
        appendNumber(out, magnitude % 60, 2);
    }
}

namespace {

// Four digits of `value` (below 10,000) at `at`.
inline void fourDigits(char* at, std::uint32_t value) {
    const std::size_t high = value / 100;
    std::memcpy(at, digitPairTable.at + 2 * high, 2);
    std::memcpy(at + 2, digitPairTable.at + 2 * (value - 100 * high), 2);
}

} // namespace

char* writeSecondsLine(char* at, long long seconds) {
    unsigned long long magnitude = seconds < 0 ? 0ULL - static_cast<unsigned long long>(seconds)
                                               : static_cast<unsigned long long>(seconds);
    if (seconds < 0) *at++ = '-';
    if (magnitude >= 10000000000000000ULL) {
        char text[24];
        char* c = text + sizeof text;
        do {
            *--c = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        const auto length = static_cast<std::size_t>(text + sizeof text - c);
        std::memcpy(at, c, length);
        at[length] = '\n';
        return at + length + 1;
    }
    // Eight digits at a time in 32-bit halves: a division of the whole
    // number, not one a digit.
    char text[20];
    char* const end = text + sizeof text;
    end[-1] = '\n';
    const auto low = static_cast<std::uint32_t>(magnitude % 100000000);
    auto high = static_cast<std::uint32_t>(magnitude / 100000000);
    fourDigits(end - 5, low % 10000);
    fourDigits(end - 9, low / 10000);
    char* c = end - 9;
    if (high >= 10000) {
        fourDigits(end - 13, high % 10000);
        fourDigits(end - 17, high / 10000);
        c = end - 17;
    } else if (high != 0) {
        fourDigits(end - 13, high);
        c = end - 13;
    }
    while (c < end - 2 && *c == '0') ++c; // the number's own digits, one at least
    const auto length = static_cast<std::size_t>(end - c);
    std::memcpy(at, c, length);
    return at + length;
}

void appendSecondsLine(std::string& out, long long seconds) {
    char text[24];
    out.append(text, static_cast<std::size_t>(writeSecondsLine(text, seconds) - text));
}

void appendEpoch(std::string& out, const Instant& instant) {
    if (instant.fractionDigits == 0 || instant.seconds >= 0 || instant.fraction == 0) {
        appendNumber(out, instant.seconds, 1);
        appendFraction(out, instant);
        return;
    }
    // -2 and .25 is -1.75: the whole part moves toward zero and the
    // fraction is what is left to the next second.
    std::uint32_t unit = 1;
    for (int i = 0; i < instant.fractionDigits; ++i) {
        unit *= 10;
    }
    out += '-';
    appendNumber(out, -(instant.seconds + 1), 1);
    out += '.';
    appendNumber(out, unit - instant.fraction, instant.fractionDigits);
}

#if defined(_WIN32)
namespace {

// Windows' C runtime (msvcrt.dll) has C89's strftime, which prints nothing
// at all for a directive of C99 or POSIX: those are put in here, as glibc
// prints them, the composites as what they stand for.
bool appendWindowsLacks(std::string& ready, char directive, const tm& t) {
    switch (directive) {
    case 'F':
        ready += "%Y-%m-%d";
        return true;
    case 'T':
        ready += "%H:%M:%S";
        return true;
    case 'D':
        ready += "%m/%d/%y";
        return true;
    case 'R':
        ready += "%H:%M";
        return true;
    case 'h':
        ready += "%b";
        return true;
    case 'n':
        ready += '\n';
        return true;
    case 't':
        ready += '\t';
        return true;
    case 'e':
        if (t.tm_mday < 10) ready += ' ';
        appendNumber(ready, t.tm_mday, 1);
        return true;
    case 'C':
        appendNumber(ready, (t.tm_year + 1900) / 100, 2);
        return true;
    case 'u':
        appendNumber(ready, t.tm_wday == 0 ? 7 : t.tm_wday, 1);
        return true;
    default:
        return false;
    }
}

} // namespace
#endif

std::string directiveStrftimeLacks(const std::string& format) {
#if defined(_WIN32)
    // C89's directives, those put in before strftime runs, and those it
    // is given as what they stand for.
    static constexpr const char* written = "aAbBcdHIjmMpSUwWxXyY%" "szZf" "FTDRhntCue";
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '\0' || std::strchr(written, next) == nullptr) {
            std::size_t end = i + 1;
            while (end < format.size() && std::strchr("-_0^#EO123456789", format[end]) != nullptr) {
                ++end;
            }
            return format.substr(i, std::min(format.size(), end + 1) - i);
        }
        ++i;
    }
#else
    static_cast<void>(format);
#endif
    return {};
}

void appendStrftime(std::string& out, const std::string& format, const tm& t,
                    const OutputExtras& extras, std::string& ready) {
    if (format.empty()) return;
    // strftime would read %s and %z from the process's TZ and has no %f:
    // they are put in first, with any % in them doubled.
    ready.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
#if defined(_WIN32)
        if (c == '%' && appendWindowsLacks(ready, next, t)) {
            ++i;
            continue;
        }
#endif
        if (c != '%' || (next != 's' && next != 'z' && next != 'Z' && next != 'f')) {
            ready += c;
            if (c == '%' && next != '\0') ready += format[++i];
            continue;
        }
        ++i;
        switch (next) {
        case 's':
            appendNumber(ready, extras.instant.seconds, 1);
            break;
        case 'z': {
            const int magnitude = extras.offset < 0 ? -extras.offset : extras.offset;
            ready += extras.offset < 0 ? '-' : '+';
            appendNumber(ready, magnitude / 3600 * 100 + magnitude / 60 % 60, 4);
            // An offset with seconds (read as -01:30:30) keeps them.
            if (magnitude % 60 != 0) appendNumber(ready, magnitude % 60, 2);
            break;
        }
        case 'Z':
            for (const char a : extras.abbreviation) {
                ready += a;
                if (a == '%') ready += '%';
            }
            break;
        default: // f
            if (extras.instant.fractionDigits == 0) {
                ready += '0';
            } else {
                appendNumber(ready, extras.instant.fraction, extras.instant.fractionDigits);
            }
            break;
        }
    }
    // strftime says 0 both for "too small" and for an empty result: try
    // larger buffers up to a bound.
    for (std::size_t size = 256; size <= (std::size_t{1} << 20); size *= 4) {
        const std::size_t at = out.size();
        out.resize(at + size);
        const std::size_t made = std::strftime(&out[at], size, ready.c_str(), &t);
        out.resize(at + made);
        if (made != 0) return;
    }
}

void appendJsonRecord(std::string& out, InputLabel label, const JsonRecord& record) {
    const tm& t = record.t;
    const FormatFields& set = record.stored;
    const struct {
        const char* key;
        int value;
        bool stored;
    } fields[] = {
        {",\"tm_sec\":", t.tm_sec, set.second},    {",\"tm_min\":", t.tm_min, set.minute},
        {",\"tm_hour\":", t.tm_hour, set.hour},    {",\"tm_mday\":", t.tm_mday, set.dayOfMonth},
        {",\"tm_mon\":", t.tm_mon, set.month},     {",\"tm_year\":", t.tm_year, set.year},
        {",\"tm_wday\":", t.tm_wday, set.weekday}, {",\"tm_yday\":", t.tm_yday, set.dayOfYear},
        {",\"tm_isdst\":", t.tm_isdst, false},
    };
    appendLabel(out, label);
    for (const auto& f : fields) {
        out += f.key;
        if (f.stored) {
            appendNumber(out, f.value, 1);
        } else {
            out += "null";
        }
    }
    if (record.offset != nullptr) {
        out += ",\"offset\":";
        appendNumber(out, static_cast<long long>(*record.offset), 1);
    }
    out += ",\"consumed\":";
    appendNumber(out, static_cast<long long>(record.consumed), 1);
    const char* rest = record.rest;
    const std::size_t restLength = record.restLength;
    // Lossless: text a reader takes as it is, or, when the bytes are not
    // UTF-8 (which a JSON string cannot carry), their hexadecimal.
    if (isValidUtf8(rest, restLength)) {
        out += ",\"rest\":";
        appendJsonString(out, rest, restLength);
    } else {
        out += ",\"rest_hex\":";
        appendJsonHex(out, rest, restLength);
    }
    out += ",\"epoch\":";
    appendNumber(out, record.instant.seconds, 1);
    if (record.offsetSeconds != nullptr) {
        out += ",\"offset_seconds\":";
        appendNumber(out, *record.offsetSeconds, 1);
    }
    if (record.instant.fractionDigits != 0) {
        out += ",\"fraction\":\"";
        appendNumber(out, record.instant.fraction, record.instant.fractionDigits);
        out += '"';
    }
    if (record.format != nullptr) {
        out += ",\"format\":";
        appendNumber(out, static_cast<long long>(*record.format), 1);
    }
    out += "}\n";
}

void appendJsonError(std::string& out, InputLabel label, const std::string& error) {
    appendLabel(out, label);
    if (label.file != nullptr || label.kind != nullptr) out += ',';
    out += "\"error\":";
    appendJsonString(out, error.data(), error.size());
    out += "}\n";
}

} // namespace parse_date
