// The compiled fast path against the library's walk: for a FORMAT and a text,
// CompiledFormat::run must stop where CompiledFormat::walk stops and leave
// the same record and the same layer fields, whether it matches or not. Half
// the inputs are a format and a text as bytes; the other half build a format
// from directives and literals and a text of its shape, then bend the text
// (a digit short or long, blanks, signs, case, values out of range, a cut,
// bytes above 127), where a fast path is most likely to differ. The match
// finder's prefilter likewise: over FORMAT and the FORMATs its first
// elements make, and over the table of log shapes, it must find what the
// finder that runs every FORMAT at every offset finds. The C ABI's parse, on
// the text with no NUL after it, must give what the walk's record gives once
// placed: the status, where it stopped, the instant.
#include <korvane/timestamps.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "api/c_api.h"
#include "format_check.h"
#include "format_plan.h"
#include "format_split.h"
#include "log_shapes.h"
#include "match_finder.h"
#include "text_parse.h"

#include "fuzz_input.h"

namespace ts = korvane::timestamps;

namespace {

// Hands out the fuzzer's input one byte at a time without owning it. After the last byte next()
// returns 0 rather than failing, so a short input still builds a complete case and the same input
// builds the same one again.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned next() { return at_ < size_ ? data_[at_++] : 0U; }
    // `n` must not be 0. The result comes from a single byte, so it is at most 255 even for a
    // larger `n`.
    unsigned below(unsigned n) { return next() % n; }
    bool more() const { return at_ < size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The last character of an entry picks its sample text, so "%EY" gets the text of "%Y" and "%Od"
// that of "%d". A directive added here needs a case in sample(), or its text is "?".
constexpr const char* directives[] = {
    "%Y", "%m", "%d", "%e", "%H", "%M", "%S", "%y", "%C",  "%j",  "%I",  "%l",  "%k", "%w", "%U",
    "%W", "%a", "%A", "%b", "%B", "%h", "%p", "%D", "%T",  "%R",  "%r",  "%x",  "%X", "%c", "%n",
    "%t", "%%", "%z", "%Z", "%f", "%s", "%Q", "%F", "%EY", "%Oy", "%Od", "%OS", "%G", "%V", "%u"};
// Added unchanged to both format and text, so an entry must not contain a percent sign, which
// would begin a directive in the format.
constexpr const char* literals[] = {"-", ":", "/", "T", ".", ",",    " ",  "  ", "[",
                                    "]", "A", "P", "M", "x", " at ", "\t", "+"};
// Besides full and three-letter names there are near misses: "Tues" stops between the two forms,
// "Sunny" leaves "Sunday" after three letters, and "sun" differs in case.
constexpr const char* days[] = {"Sunday", "Mon", "Tue",  "Wednesday", "Thu",
                                "Friday", "Sat", "Tues", "sun",       "Sunny"};
constexpr const char* months[] = {"January", "Feb", "March",  "Apr", "May",
                                  "June",    "Jul", "August", "Sep", "Sept",
                                  "October", "Nov", "Dec",    "mar", "Decembe"};
// Mixes offsets with and without colons, seconds and a fraction with cut-off ones such as "+1" and
// "-01:0".
constexpr const char* offsets[] = {"Z",  "z",     "+01:00",    "-0530",   "+09",       "+24:00",
                                   "+1", "-01:0", "-01:30:30", "+013060", "+013030.25"};

// A number of `width` digits, mostly in [lowest, highest], sometimes not.
std::string number(Bytes& bytes, int lowest, int highest, int width) {
    // Two bytes give 0 to 65535, and the remainder folds that into the range: two bytes of 1 give
    // 257, and for 1900-2100 that is 1900 + 257 % 201 = 1956.
    int value =
        lowest + static_cast<int>(bytes.next() * 256U + bytes.next()) % (highest - lowest + 1);
    // Once the input is used up this branch is taken each time and the padding below is skipped,
    // so a number is then a plain "0".
    if (bytes.below(8) == 0) value = static_cast<int>(bytes.next()); // likely out of range
    std::string digits = std::to_string(value);
    // One time in six the number stays unpadded, so 7 at width 2 is "7" instead of "07". Padding
    // does not shorten: 200 at width 2 keeps three digits.
    const unsigned padding = bytes.below(6);
    if (padding != 0) { // usually zero-padded to the width
        while (static_cast<int>(digits.size()) < width) {
            digits.insert(0, 1, '0');
        }
    }
    return digits;
}

// Text of the shape `conversion` reads.
std::string sample(Bytes& bytes, char conversion) {
    switch (conversion) {
    case 'Y':
        return number(bytes, 1900, 2100, 4);
    case 'm':
    case 'I':
    case 'l':
        return number(bytes, 1, 12, 2);
    case 'd':
    case 'e':
        return number(bytes, 1, 31, 2);
    case 'H':
    case 'k':
        return number(bytes, 0, 23, 2);
    case 'M':
        return number(bytes, 0, 59, 2);
    case 'S':
        return number(bytes, 0, 61, 2);
    case 'y':
    case 'C':
        return number(bytes, 0, 99, 2);
    case 'j':
        return number(bytes, 1, 366, 3);
    case 'w':
        return number(bytes, 0, 6, 1);
    case 'u':
        return number(bytes, 1, 7, 1);
    case 'G':
        return number(bytes, 1900, 2100, 4);
    case 'V':
        return number(bytes, 1, 53, 2);
    case 'U':
    case 'W':
        return number(bytes, 0, 53, 2);
    case 'a':
    case 'A':
        return days[bytes.below(sizeof days / sizeof *days)];
    case 'b':
    case 'B':
    case 'h':
        return months[bytes.below(sizeof months / sizeof *months)];
    case 'p':
        return bytes.below(5) == 0 ? "pm" : bytes.below(2) == 0 ? "AM" : "PM";
    case 'D':
    case 'x':
        // Composite directives join the samples of their parts, so one part can be out of range
        // while the others fit. The recursion is shallow: 'c' asks for 'x' and 'X', which ask for
        // single fields.
        return sample(bytes, 'm') + "/" + sample(bytes, 'd') + "/" + sample(bytes, 'y');
    case 'T':
    case 'X':
        return sample(bytes, 'H') + ":" + sample(bytes, 'M') + ":" + sample(bytes, 'S');
    case 'R':
        return sample(bytes, 'H') + ":" + sample(bytes, 'M');
    case 'r':
        return sample(bytes, 'I') + ":" + sample(bytes, 'M') + ":" + sample(bytes, 'S') + " " +
               sample(bytes, 'p');
    case 'c':
        return sample(bytes, 'x') + " " + sample(bytes, 'X');
    case 'F':
        return sample(bytes, 'Y') + "-" + sample(bytes, 'm') + "-" + sample(bytes, 'd');
    case 'n':
    case 't':
        return " ";
    case '%':
        return "%";
    case 'z':
        return offsets[bytes.below(sizeof offsets / sizeof *offsets)];
    case 'Z':
        return bytes.below(2) == 0 ? "UTC" : "GMT";
    case 'f':
        return number(bytes, 0, 999999, 6);
    case 's':
        // The cast comes first so that the product is computed in long long: a byte of 3 already
        // gives 2488046853, too large for a 32-bit int.
        return std::to_string(static_cast<long long>(bytes.next()) * 7919 * 104729);
    case 'Q':
        return "1615125909123";
    default:
        return "?";
    }
}

// One bend of the text where a fast path could go wrong.
void bend(Bytes& bytes, std::string& text) {
    // An earlier bend can have emptied the text, and below(0) would divide by zero.
    if (text.empty()) return;
    // One byte reaches every position: the text has at most eight elements of up to 23 characters,
    // and three bends add no more than six.
    const std::size_t at = bytes.below(static_cast<unsigned>(text.size()));
    constexpr char replacements[] = {'0', '9', ' ', '\t', '\n', '+',    '-',    'a',    'A',
                                     'P', 'M', 'Z', ':',  '/',  '\x80', '\xA0', '\xFF', '\v'};
    switch (bytes.below(6)) {
    case 0: // a digit or a byte short
        text.erase(at, 1);
        break;
    case 1: // one too many
        text.insert(at, 1, replacements[bytes.below(sizeof replacements)]);
        break;
    case 2:
        text[at] = replacements[bytes.below(sizeof replacements)];
        break;
    case 3: { // the other case
        const char c = text[at];
        // Both tests look at the saved `c`, not at text[at]; otherwise a letter just raised here
        // would be lowered again by the next line.
        if (c >= 'a' && c <= 'z') text[at] = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') text[at] = static_cast<char>(c - 'A' + 'a');
        break;
    }
    case 4: // cut short
        // Drops the byte at `at` and all after it, so position 0 leaves an empty text.
        text.resize(at);
        break;
    default: // something after
        text += bytes.below(2) == 0 ? " x" : "PM";
        break;
    }
}

// Compares member by member, which leaves out padding and any platform members of tm.
bool sameRecord(const tm& a, const tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst;
}

// Values count even when their has-flag is false in both, so a leftover written by one path alone
// is a difference.
bool sameFields(const ts::ExtraFields& a, const ts::ExtraFields& b) {
    return a.hasOffset == b.hasOffset && a.offsetSeconds == b.offsetSeconds &&
           a.fractionDigits == b.fractionDigits && a.fraction == b.fraction &&
           a.hasEpoch == b.hasEpoch && a.epochNegative == b.epochNegative && a.epoch == b.epoch;
}

bool sameResult(const korvane_ts_result& a, const korvane_ts_result& b) {
    return a.nanoseconds == b.nanoseconds && a.seconds == b.seconds &&
           a.subsecond == b.subsecond && a.offset == b.offset && a.has_offset == b.has_offset &&
           a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.weekday == b.weekday &&
           a.yearday == b.yearday && a.fraction == b.fraction &&
           a.fraction_digits == b.fraction_digits && a.begin == b.begin && a.end == b.end &&
           a.zone_name_begin == b.zone_name_begin && a.zone_name_length == b.zone_name_length;
}

// The public parse against the walk, from the record every parse starts at.
void comparePublic(const std::string& format, const std::string& original) {
    if (format.find('\0') != std::string::npos || format.size() > KORVANE_TS_MAX_FORMAT) return;
    korvane_ts_format* compiled = korvane_ts_format_compile(format.data(), format.size(), nullptr);
    if (compiled == nullptr) std::abort(); // the layer takes it
    const ts::CheckedFormat checked(format);
    // The text alone, in a buffer of its exact size.
    const std::vector<char> bytes(original.begin(), original.end());
    for (const bool prefix : {false, true}) {
        korvane_ts_options options{};
        options.flags = prefix ? KORVANE_TS_PREFIX : 0U;
        korvane_ts_result result;
        const std::int32_t status =
            korvane_ts_parse(compiled, bytes.data(), bytes.size(), &options, &result, nullptr);
        // Its quick reading of ISO 8601 texts, field for field against the rest.
        korvane_ts_result layer;
        if (ts::api::parseWithoutShortcut(compiled, bytes.data(), bytes.size(), &options, &layer,
                                          nullptr) != status ||
            !sameResult(result, layer)) {
            std::abort();
        }
        std::string text = original;
        tm t = ts::startRecord();
        ts::ExtraFields extra;
        ts::MeridiemCache cache;
        const ts::CompiledFormat& walked = prefix ? checked.partial : checked.whole;
        const char* stop = walked.walk(&text[0], &text[0] + text.size(), t, extra, cache);
        if (stop == nullptr) {
            if (status != KORVANE_TS_NO_MATCH) std::abort();
            continue;
        }
        const auto consumed = static_cast<std::uint64_t>(stop - text.c_str());
        if (!prefix && consumed != text.size()) {
            if (status != KORVANE_TS_TEXT_LEFT || result.end != consumed) std::abort();
            continue;
        }
        ts::ArrayRules rules;
        rules.nanoseconds = true;
        ts::TextTime time;
        std::int64_t out = 0;
        const ts::ItemOutcome outcome =
            ts::instantOfRecord(checked, rules, nullptr, t, extra, out, time);
        if (result.end != consumed) std::abort();
        if ((outcome == ts::ItemOutcome::value) != (status == KORVANE_TS_OK)) std::abort();
        if (status == KORVANE_TS_OK && result.nanoseconds != out) std::abort();
    }
    korvane_ts_format_free(compiled);
}

void compare(const std::string& format, const std::string& original, unsigned startHour) {
    const ts::ParsedFormat parsed = ts::parseFormat(format);
    if (parsed.problem.kind != ts::FormatProblem::Kind::none) return;
    comparePublic(format, original);
    tm start;
    fuzzing::fillWithMarkers(start);
    start.tm_hour = static_cast<int>(startHour % 14); // 12 and 13 test %p's hour rule
    for (const bool restAllowed : {false, true}) {
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(),
                                          restAllowed);
        // Exact-size copies, so that a read past the terminator is a fault.
        std::string fastText = original;
        std::string walkText = original;
        fastText.shrink_to_fit();
        walkText.shrink_to_fit();
        tm fast = start;
        tm walked = start;
        ts::ExtraFields fastFields;
        ts::ExtraFields walkFields;
        ts::MeridiemCache fastCache;
        ts::MeridiemCache walkCache;
        char* const fastBegin = &fastText[0];
        char* const walkBegin = &walkText[0];
        const char* fastStop =
            compiled.run(fastBegin, fastBegin + fastText.size(), fast, fastFields, fastCache);
        const char* walkStop =
            compiled.walk(walkBegin, walkBegin + walkText.size(), walked, walkFields, walkCache);
        if ((fastStop == nullptr) != (walkStop == nullptr)) std::abort();
        if (fastStop != nullptr && fastStop - fastBegin != walkStop - walkBegin) std::abort();
        if (!sameRecord(fast, walked) || !sameFields(fastFields, walkFields)) std::abort();
        if (fastText != original) std::abort(); // a cut was not put back
    }
}

// FORMATs that begin one another, as the prefilter's order and its
// outreach see them.
struct Finders {
    std::vector<std::string> formats;
    std::vector<ts::FormatPlan> plans;
    ts::MatchFinder filtered;
    ts::MatchFinder plain;
    Finders(std::vector<std::string> texts, bool search, bool toTheEnd)
        : formats(std::move(texts)), plans(planned(formats, search, !toTheEnd)),
          filtered(plans, search, toTheEnd), plain(plans, search, toTheEnd, false, false) {}
    // The finders point into the plans, and the plans into the formats.
    Finders(const Finders&) = delete;
    Finders& operator=(const Finders&) = delete;

    static std::vector<ts::FormatPlan> planned(const std::vector<std::string>& formats, bool search,
                                               bool restAllowed) {
        ts::PlanSettings settings;
        settings.search = search;
        settings.restAllowed = restAllowed;
        std::vector<ts::FormatPlan> plans;
        plans.reserve(formats.size());
        for (const std::string& format : formats) {
            plans.emplace_back(format, ts::parseFormat(format), settings);
        }
        return plans;
    }

    void compare(const std::string& original) {
        std::string a = original;
        std::string b = original;
        ts::Match x;
        ts::Match y;
        const bool found = filtered.find(&a[0], a.size(), x);
        if (found != plain.find(&b[0], b.size(), y)) std::abort();
        if (!found) return;
        if (x.begin - a.data() != y.begin - b.data() || x.end - a.data() != y.end - b.data() ||
            x.format != y.format || !sameRecord(x.t, y.t) || !sameFields(x.tool, y.tool)) {
            std::abort();
        }
    }
};

// `planned`: FORMAT's own finders are built too, which costs several
// times a run of the rest, so only for some inputs.
void compareFinders(const std::string& format, const std::string& text, bool planned) {
    static Finders table = [] {
        std::vector<std::string> rows;
        for (std::size_t row = 0; row < ts::logShapeCount; ++row) {
            rows.emplace_back(ts::logShapes[row].format);
        }
        return Finders(rows, true, false);
    }();
    table.compare(text);
    if (!planned) return;
    const ts::ParsedFormat parsed = ts::parseFormat(format);
    if (parsed.problem.kind != ts::FormatProblem::Kind::none) return;
    // FORMAT and up to five of the FORMATs its first elements make.
    std::vector<std::string> formats;
    const std::size_t n = parsed.elements.size();
    const std::size_t m = n < 6 ? n : 6;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t last = m == 1 ? n - 1 : (n - 1) - (n - 1) * k / (m - 1);
        const std::string prefix = format.substr(0, parsed.elements[last].end);
        if (ts::parseFormat(prefix).problem.kind == ts::FormatProblem::Kind::none) {
            formats.push_back(prefix);
        }
    }
    if (formats.size() < 2) formats.push_back("%Y-%m-%d");
    // A search with text after a match, as detection runs, or several
    // FORMATs at the start, the longest to the end, as -F runs them.
    const bool search = text.size() % 2 == 0;
    Finders(formats, search, !search).compare(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1U) != 0) {
        const fuzzing::Split parts = fuzzing::split(data + 1, size - 1);
        const std::string format(parts.format, parts.formatLength);
        const std::string text(parts.input, parts.inputLength);
        compare(format, text, data[0] >> 1U);
        compareFinders(format, text, (data[0] & 0x18U) == 0);
        return 0;
    }
    Bytes bytes(data + 1, size - 1);
    std::string format;
    std::string text;
    const unsigned elements = 1 + bytes.below(8);
    for (unsigned i = 0; i < elements; ++i) {
        if (bytes.below(3) == 0) {
            const char* literal = literals[bytes.below(sizeof literals / sizeof *literals)];
            format += literal;
            text += literal;
        } else {
            const char* directive = directives[bytes.below(sizeof directives / sizeof *directives)];
            format += directive;
            text += sample(bytes, directive[std::strlen(directive) - 1]);
        }
    }
    compare(format, text, data[0] >> 1U);
    const unsigned bends = bytes.below(4);
    for (unsigned i = 0; i < bends && bytes.more(); ++i) {
        bend(bytes, text);
    }
    compare(format, text, data[0] >> 1U);
    compareFinders(format, text, (data[0] & 0x18U) == 0);
    return 0;
}
