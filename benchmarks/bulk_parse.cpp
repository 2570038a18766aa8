// The timestamp layer's compiled plan against the library's walk, over the
// same column of texts, per shape: the walk, then the plan, one burst after
// the other, so that both see the same machine; the median of the per-pair
// ratios is the figure. Before any timing, every text must parse, and the
// plan must stop where the walk stops with the same fields.
// Then every row of the layer's table of log shapes, its texts written from
// its FORMAT, with a second column of texts the walk refuses (an hour, or
// else a month, out of range), so that a refusal's cost shows beside a
// value's.
// usage: bulk_parse [ROUNDS [SHAPE]]   (200 rounds by default; 1 just checks
// it works; SHAPE: only the shape of that name)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "format_check.h"
#include "format_split.h"
#include "log_shapes.h"

namespace ts = korvane::timestamps;

namespace {

constexpr std::size_t columnLength = 10000;

struct Shape {
    const char* name;
    const char* format;
    // Writes the text for a value of the column: seconds from 1990 on.
    void (*write)(char* out, std::size_t size, const tm& t);
};

constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const Shape shapes[] = {
    {"ISO", "%Y-%m-%d %H:%M:%S",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                       t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
     }},
    {"ISO-T .%f%z", "%Y-%m-%dT%H:%M:%S.%f%z",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%04d-%02d-%02dT%02d:%02d:%02d.%06d%+03d:00", t.tm_year + 1900,
                       t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                       (t.tm_sec * 7919) % 1000000, t.tm_hour % 12 - 5);
     }},
    {"CLF", "%d/%b/%Y:%H:%M:%S %z",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%02d/%s/%04d:%02d:%02d:%02d +0100", t.tm_mday, months[t.tm_mon],
                       t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
     }},
    {"RFC 2822", "%a, %d %b %Y %H:%M:%S %z",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%s, %02d %s %04d %02d:%02d:%02d -0500", days[t.tm_wday],
                       t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min,
                       t.tm_sec);
     }},
    {"US 12-hour", "%m/%d/%Y %I:%M:%S %p",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%02d/%02d/%04d %02d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                       t.tm_year + 1900, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, t.tm_min,
                       t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
     }},
    {"syslog", "%b %e %H:%M:%S",
     [](char* out, std::size_t size, const tm& t) {
         std::snprintf(out, size, "%s %2d %02d:%02d:%02d", months[t.tm_mon], t.tm_mday, t.tm_hour,
                       t.tm_min, t.tm_sec);
     }},
};

// A column of texts, one after the other in one buffer, each with its
// terminator, as an array of strings lies in memory: instants spread over
// thirty years, in no order.
struct Column {
    std::string bytes;
    std::vector<std::size_t> starts; // and the end of the last
};

// The texts `write` gives for instants spread over thirty years, in no
// order; no column where it gives an empty text.
template <class Write> Column columnWith(const Write& write) {
    Column texts;
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = 0; i < columnLength; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto seconds = static_cast<std::time_t>(631152000 + (state >> 33) % 946728000);
        tm t{};
        gmtime_r(&seconds, &t);
        const std::string text = write(t);
        if (text.empty()) return Column{};
        texts.starts.push_back(texts.bytes.size());
        texts.bytes.append(text.c_str(), text.size() + 1);
    }
    texts.starts.push_back(texts.bytes.size());
    return texts;
}

Column column(const Shape& shape) {
    return columnWith([&shape](const tm& t) {
        char text[64];
        shape.write(text, sizeof text, t);
        return std::string(text);
    });
}

// The text `format` writes for `t`, as the layer reads it back: the
// library's directives through strftime (the C locale's names), the layer's
// own by hand; with `refused`, its first hour (or else month) out of range.
// Empty for a directive this does not write.
std::string written(const std::string& format, const tm& t, bool refused) {
    const char outOfRange =
        format.find("%H") != std::string::npos   ? 'H'
        : format.find("%I") != std::string::npos ? 'I'
                                                 : 'm';
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        std::string directive = "%";
        if (format[i + 1] == 'E' || format[i + 1] == 'O') directive += format[++i];
        if (i + 1 == format.size()) return "";
        const char conversion = format[++i];
        directive += conversion;
        char piece[64];
        tm local = t;
        const long long seconds = static_cast<long long>(timegm(&local));
        if (refused && conversion == outOfRange) {
            out += conversion == 'H' ? "25" : "13";
            continue;
        }
        switch (conversion) {
        case 'f':
            out += "123456";
            break;
        case 'z':
            out += "+0100";
            break;
        case 'Z':
            out += "UTC";
            break;
        case 's':
            out += std::to_string(seconds);
            break;
        case 'Q': // milliseconds, of an instant %Q reads (from 2001-09-09 on)
            out += std::to_string(1000000000LL + seconds % 1000000000LL) + "123";
            break;
        default:
            if (std::string("aAbBcCdDeFgGhHIjmMnpRStTuUVwWxXyY%").find(conversion) ==
                std::string::npos) {
                return "";
            }
            out.append(piece, std::strftime(piece, sizeof piece, directive.c_str(), &t));
        }
    }
    return out;
}

// A column of texts written from `format`.
Column columnOf(const char* format, bool refused) {
    return columnWith([format, refused](const tm& t) { return written(format, t, refused); });
}

struct Parsed {
    const char* stop;
    tm t;
    ts::ExtraFields extra;
};

// The text [begin, end) with its terminator at `end`.
template <bool Plan> Parsed parseOne(const ts::CompiledFormat& format, char* begin, char* end) {
    Parsed parsed{nullptr, {}, {}};
    parsed.t.tm_mday = 1;
    ts::MeridiemCache cache;
    parsed.stop = Plan ? format.run(begin, end, parsed.t, parsed.extra, cache)
                       : format.walk(begin, end, parsed.t, parsed.extra, cache);
    return parsed;
}

// One record and one set of fields for the column, as a bulk caller keeps
// them: every text of a column sets the same fields.
template <bool Plan> double nanosecondsPerText(const ts::CompiledFormat& format, Column& texts) {
    const auto start = std::chrono::steady_clock::now();
    int sum = 0;
    char* const bytes = &texts.bytes[0];
    const std::size_t count = texts.starts.size() - 1;
    tm t{};
    ts::ExtraFields extra;
    for (std::size_t i = 0; i < count; ++i) {
        ts::MeridiemCache cache;
        char* const begin = bytes + texts.starts[i];
        char* const end = bytes + texts.starts[i + 1] - 1;
        const char* stop = Plan ? format.run(begin, end, t, extra, cache)
                                : format.walk(begin, end, t, extra, cache);
        sum += t.tm_sec + (stop == end ? 1 : 0);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    if (sum < 0) std::abort(); // keeps the parses
    return spent.count() / static_cast<double>(count);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


// Whether the plan reads every text of `texts` as the walk does: where it
// stops and what it stores; a text both refuse is read alike. `refusals`
// counts the texts the walk refuses.
bool readAlike(const ts::CompiledFormat& compiled, Column& texts, const char* name,
               std::size_t& refusals) {
    refusals = 0;
    for (std::size_t i = 0; i + 1 < texts.starts.size(); ++i) {
        char* const text = &texts.bytes[texts.starts[i]];
        char* const end = &texts.bytes[texts.starts[i + 1] - 1];
        const Parsed walked = parseOne<false>(compiled, text, end);
        const Parsed planned = parseOne<true>(compiled, text, end);
        if (walked.stop == nullptr && planned.stop == nullptr) {
            ++refusals;
            continue;
        }
        if (planned.stop != walked.stop || std::memcmp(&walked.t, &planned.t, sizeof walked.t) != 0 ||
            walked.extra.offsetSeconds != planned.extra.offsetSeconds ||
            walked.extra.fraction != planned.extra.fraction) {
            std::fprintf(stderr, "bulk_parse: %s: \"%s\" is not read alike\n", name, text);
            return false;
        }
    }
    return true;
}

struct Figures {
    double walk;
    double plan;
    double ratio;
};

Figures timed(const ts::CompiledFormat& compiled, Column& texts, long rounds) {
    std::vector<double> walkTimes;
    std::vector<double> planTimes;
    std::vector<double> ratios;
    for (long round = 0; round < rounds; ++round) {
        const double walk = nanosecondsPerText<false>(compiled, texts);
        const double plan = nanosecondsPerText<true>(compiled, texts);
        walkTimes.push_back(walk);
        planTimes.push_back(plan);
        ratios.push_back(walk / plan);
    }
    return {median(walkTimes), median(planTimes), median(ratios)};
}

} // namespace

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::atol(argv[1]) : 200;
    const char* only = argc > 2 ? argv[2] : nullptr;
    if (argc > 3 || rounds < 1) {
        std::fprintf(stderr, "usage: bulk_parse [ROUNDS [SHAPE]]\n");
        return 2;
    }
    std::printf("| shape | FORMAT | walk ns | plan ns | walk / plan |\n|---|---|---:|---:|---:|\n");
    for (const Shape& shape : shapes) {
        if (only != nullptr && std::strcmp(only, shape.name) != 0) continue;
        const std::string format = shape.format;
        const ts::ParsedFormat parsed = ts::parseFormat(format);
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), false);
        Column texts = column(shape);
        std::size_t refusals = 0;
        if (!readAlike(compiled, texts, shape.name, refusals)) return 1;
        if (refusals != 0) {
            std::fprintf(stderr, "bulk_parse: %s: %zu texts refused\n", shape.name, refusals);
            return 1;
        }
        const Figures figures = timed(compiled, texts, rounds);
        std::printf("| %s | `%s` | %.1f | %.1f | %.2f |\n", shape.name, shape.format, figures.walk,
                    figures.plan, figures.ratio);
    }
    if (only != nullptr) return 0;
    std::printf("\n| row | FORMAT | walk ns | plan ns | walk / plan | refused: walk ns | plan ns "
                "| walk / plan |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
    for (std::size_t row = 0; row < ts::logShapeCount; ++row) {
        const char* const format = ts::logShapes[row].format;
        const ts::ParsedFormat parsed = ts::parseFormat(format);
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(), false);
        Column texts = columnOf(format, false);
        Column refused = columnOf(format, true);
        std::size_t refusals = 0;
        std::size_t refusedRefusals = 0;
        if (texts.starts.empty()) {
            std::printf("| %zu | `%s` | not written here | | | | | |\n", row, format);
            continue;
        }
        if (!readAlike(compiled, texts, format, refusals) ||
            !readAlike(compiled, refused, format, refusedRefusals)) {
            return 1;
        }
        if (refusals != 0) {
            std::fprintf(stderr, "bulk_parse: `%s`: %zu written texts refused\n", format,
                         refusals);
            return 1;
        }
        const Figures value = timed(compiled, texts, rounds);
        std::printf("| %zu | `%s` | %.1f | %.1f | %.2f |", row, format, value.walk, value.plan,
                    value.ratio);
        // Only a column the walk refuses whole is a refusal's cost.
        if (refusedRefusals + 1 == refused.starts.size()) {
            const Figures no = timed(compiled, refused, rounds);
            std::printf(" %.1f | %.1f | %.2f |\n", no.walk, no.plan, no.ratio);
        } else {
            std::printf(" | | |\n");
        }
    }
    return 0;
}
