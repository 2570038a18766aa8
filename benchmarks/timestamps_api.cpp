// korvane-timestamps through its public calls against what a C++ user
// would otherwise write: one text with a fraction and an offset to an
// instant (absl::ParseTime, date::parse, glibc's strptime with the rest
// read by hand and timegm), a column of ISO texts (the library's walk and
// the days of the date by arithmetic, one thread), and the C ABI's cost
// (korvane_ts_parse against the same reading called inside the layer, and the
// bulk call against the layer's ISO 8601 block). Each benchmark checks its
// last answer after its loop.
#include <benchmark/benchmark.h>

#include <korvane/date_parser.h>
#include <korvane/timestamps.h>
#include <korvane/timestamps.hpp>

#include <absl/time/time.h>
#include <date/date.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "api/quick_parse.h"
#include "text_parse.h"

namespace {

constexpr const char* isoText = "2021-03-07T14:05:09.123+01:00";
constexpr std::size_t isoLength = 29;
constexpr const char* isoFormat = "%Y-%m-%dT%H:%M:%S.%f%z";
constexpr std::int64_t isoNanoseconds = 1615122309123000000; // 13:05:09.123Z

// What a loop computes, kept in memory: benchmark::DoNotOptimize's "+m,r"
// on a small value lets g++ 12 drop the store before it, and with it the
// work that the value comes from.
template <typename T> inline void keep(T& value) {
    asm volatile("" : "+m"(value) : : "memory");
}

void check(benchmark::State& state, std::int64_t got, std::int64_t expected) {
    if (got != expected) state.SkipWithError("wrong instant");
}

// ---- One text -----------------------------------------------------------

void BM_Parse_korvane(benchmark::State& state) {
    korvane_ts_format* format =
        korvane_ts_format_compile(isoFormat, std::strlen(isoFormat), nullptr);
    korvane_ts_result result;
    korvane_ts_error error;
    std::int32_t status = KORVANE_TS_BAD_FORMAT;
    for (auto _ : state) {
        status = korvane_ts_parse(format, isoText, isoLength, nullptr, &result, &error);
        keep(status);
        keep(result);
    }
    check(state, status == KORVANE_TS_OK ? result.nanoseconds : 0, isoNanoseconds);
    korvane_ts_format_free(format);
}
BENCHMARK(BM_Parse_korvane);

void BM_Parse_korvane_cpp(benchmark::State& state) {
    const auto format = DateParser::CTimestampFormat::compile(isoFormat);
    std::int64_t nanoseconds = 0;
    for (auto _ : state) {
        const auto t = format->parse(std::string_view(isoText, isoLength));
        nanoseconds = t->nanoseconds();
        keep(nanoseconds);
    }
    check(state, nanoseconds, isoNanoseconds);
}
BENCHMARK(BM_Parse_korvane_cpp);

void BM_Parse_absl(benchmark::State& state) {
    const std::string text = isoText;
    absl::Time t;
    std::string error;
    bool parsed = false;
    for (auto _ : state) {
        parsed = absl::ParseTime("%Y-%m-%dT%H:%M:%E*S%Ez", text, &t, &error);
        keep(parsed);
        keep(t);
    }
    check(state, parsed ? absl::ToUnixNanos(t) : 0, isoNanoseconds);
}
BENCHMARK(BM_Parse_absl);

void BM_Parse_date(benchmark::State& state) {
    const std::string text = isoText;
    std::istringstream in;
    date::sys_time<std::chrono::nanoseconds> t{};
    for (auto _ : state) {
        in.clear();
        in.str(text);
        in >> date::parse("%Y-%m-%dT%H:%M:%S%Ez", t);
        keep(t);
    }
    check(state, in.fail() ? 0 : t.time_since_epoch().count(), isoNanoseconds);
}
BENCHMARK(BM_Parse_date);

// strptime reads neither the fraction nor the offset: a C programmer reads
// them after it by hand and makes the instant with timegm.
bool parseWithStrptime(const char* text, std::int64_t& out) {
    tm t{};
    const char* at = strptime(text, "%Y-%m-%dT%H:%M:%S", &t);
    if (at == nullptr) return false;
    std::int64_t nanoseconds = 0;
    if (*at == '.') {
        ++at;
        int digits = 0;
        while (*at >= '0' && *at <= '9') {
            if (digits < 9) {
                nanoseconds = nanoseconds * 10 + (*at - '0');
                ++digits;
            }
            ++at;
        }
        if (digits == 0) return false;
        for (; digits < 9; ++digits)
            nanoseconds *= 10;
    }
    int offset = 0;
    if (*at == '+' || *at == '-') {
        const int sign = *at == '-' ? -1 : 1;
        const auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };
        if (at[1] < '0' || at[1] > '9' || at[2] < '0' || at[2] > '9') return false;
        const int hours = two(at + 1);
        at += 3;
        if (*at == ':') ++at;
        if (at[0] < '0' || at[0] > '9' || at[1] < '0' || at[1] > '9') return false;
        offset = sign * (hours * 3600 + two(at) * 60);
        at += 2;
    } else if (*at == 'Z') {
        ++at;
    }
    if (*at != '\0') return false;
    out = (static_cast<std::int64_t>(timegm(&t)) - offset) * 1000000000 + nanoseconds;
    return true;
}

void BM_Parse_glibc(benchmark::State& state) {
    std::int64_t nanoseconds = 0;
    bool parsed = false;
    for (auto _ : state) {
        parsed = parseWithStrptime(isoText, nanoseconds);
        keep(parsed);
        keep(nanoseconds);
    }
    check(state, parsed ? nanoseconds : 0, isoNanoseconds);
}
BENCHMARK(BM_Parse_glibc);

// ---- The C ABI's own cost -----------------------------------------------

// The C call's own work, called inside the layer: what the call costs
// beyond it is its arguments' checks and the call through the library's
// boundary.
void BM_Parse_inside(benchmark::State& state) {
    namespace ts = korvane::timestamps;
    const ts::CheckedFormat format{std::string(isoFormat)};
    korvane_ts_result result;
    bool parsed = false;
    for (auto _ : state) {
        parsed = ts::api::readQuickly(format, nullptr, isoText, isoLength, result);
        keep(parsed);
        keep(result);
    }
    check(state, parsed ? result.nanoseconds : 0, isoNanoseconds);
}
BENCHMARK(BM_Parse_inside);

// The same, called as a function of another file would be, not inlined
// into the loop: the C call's boundary alone is what differs.
__attribute__((noinline)) bool readQuicklyCalled(const korvane::timestamps::CheckedFormat& format,
                                                 const char* text, std::size_t length,
                                                 korvane_ts_result& result) {
    return korvane::timestamps::api::readQuickly(format, nullptr, text, length, result);
}

void BM_Parse_inside_called(benchmark::State& state) {
    const korvane::timestamps::CheckedFormat format{std::string(isoFormat)};
    korvane_ts_result result;
    bool parsed = false;
    for (auto _ : state) {
        parsed = readQuicklyCalled(format, isoText, isoLength, result);
        keep(parsed);
        keep(result);
    }
    check(state, parsed ? result.nanoseconds : 0, isoNanoseconds);
}
BENCHMARK(BM_Parse_inside_called);

// The layer's general parse of a text, which the C call hands a text to
// when its quick reading cannot decide: the copy of the text with its NUL
// aside, the work of every other call.
void BM_Parse_layer_general(benchmark::State& state) {
    namespace ts = korvane::timestamps;
    const ts::CheckedFormat format{std::string(isoFormat)};
    std::string scratch;
    std::string why;
    std::int64_t nanoseconds = 0;
    for (auto _ : state) {
        ts::ParsedText parsed;
        ts::TextTime time;
        if (ts::parseText(format, isoText, isoLength, ts::Reach::whole, scratch, parsed, false) ==
                ts::Fit::matched &&
            ts::timeOf(format, parsed, time, why) == nullptr) {
            nanoseconds = time.seconds * 1000000000 + time.nanoseconds;
        }
        keep(nanoseconds);
    }
    check(state, nanoseconds, isoNanoseconds);
}
BENCHMARK(BM_Parse_layer_general);

// ---- A column -----------------------------------------------------------

constexpr std::size_t columnLength = 1000000;
constexpr std::size_t textStride = 20; // "2021-03-07T14:05:09" and its NUL
constexpr const char* columnFormat = "%Y-%m-%dT%H:%M:%S";

// A million ISO texts back to back, each ending in a NUL, and their
// instants: one every 2,000,003 seconds from 1990 on, so that every field
// varies.
struct Column {
    std::vector<char> bytes;
    std::vector<korvane_ts_text> texts;
    std::vector<std::int64_t> expected;

    Column() : bytes(columnLength * textStride), texts(columnLength), expected(columnLength) {
        for (std::size_t i = 0; i < columnLength; ++i) {
            const auto seconds = static_cast<time_t>(
                631152000 + 2000003LL * static_cast<long long>(i) % 1500000000LL);
            tm t{};
            gmtime_r(&seconds, &t);
            char written[64];
            std::snprintf(written, sizeof written, "%04d-%02d-%02dT%02d:%02d:%02d",
                          t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            char* text = &bytes[i * textStride];
            std::memcpy(text, written, textStride);
            texts[i] = {text, textStride - 1};
            expected[i] = static_cast<std::int64_t>(seconds) * 1000000000;
        }
    }
};

const Column& column() {
    static const Column c;
    return c;
}

void checkColumn(benchmark::State& state, const std::vector<std::int64_t>& out) {
    if (out != column().expected) state.SkipWithError("wrong instants");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(columnLength));
}

void BM_Bulk_korvane(benchmark::State& state) {
    const Column& c = column();
    korvane_ts_format* format =
        korvane_ts_format_compile(columnFormat, std::strlen(columnFormat), nullptr);
    std::vector<std::int64_t> out(columnLength);
    for (auto _ : state) {
        std::int32_t status = korvane_ts_parse_texts(format, c.texts.data(), columnLength, nullptr,
                                                     out.data(), out.size(), nullptr, 1, nullptr);
        keep(status);
        keep(out);
    }
    checkColumn(state, out);
    korvane_ts_format_free(format);
}
BENCHMARK(BM_Bulk_korvane)->Unit(benchmark::kMillisecond);

// The same column as fixed-width records, each text and its NUL: the
// call's other way in, with no array of spans to read beside the texts.
void BM_Bulk_korvane_records(benchmark::State& state) {
    const Column& c = column();
    korvane_ts_format* format =
        korvane_ts_format_compile(columnFormat, std::strlen(columnFormat), nullptr);
    std::vector<std::int64_t> out(columnLength);
    for (auto _ : state) {
        std::int32_t status =
            korvane_ts_parse_records(format, c.bytes.data(), textStride, columnLength, nullptr,
                                     out.data(), out.size(), nullptr, 1, nullptr);
        keep(status);
        keep(out);
    }
    checkColumn(state, out);
    korvane_ts_format_free(format);
}
BENCHMARK(BM_Bulk_korvane_records)->Unit(benchmark::kMillisecond);

// The same column through the layer's own fastest way for it, the ISO 8601
// block that is the whole format and the instant of its fields, as the
// Python module's column runs it.
void BM_Bulk_inside(benchmark::State& state) {
    namespace ts = korvane::timestamps;
    const Column& c = column();
    const ts::CheckedFormat format{std::string(columnFormat)};
    const ts::FastPlan::IsoBlock* iso = format.whole.isoAlone();
    if (iso == nullptr) {
        state.SkipWithError("the format is no ISO 8601 block");
        return;
    }
    ts::ArrayRules rules;
    rules.nanoseconds = true;
    std::vector<std::int64_t> out(columnLength);
    for (auto _ : state) {
        for (std::size_t i = 0; i < columnLength; ++i) {
            tm t;
            if (c.texts[i].length != iso->width || iso->read(c.texts[i].data, t) == nullptr ||
                !ts::isoItemValue(t, nullptr, rules, out[i])) {
                out[i] = INT64_MIN;
            }
        }
        keep(out);
    }
    checkColumn(state, out);
}
BENCHMARK(BM_Bulk_inside)->Unit(benchmark::kMillisecond);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, by
// the count of whole 400-year eras from 0000-03-01.
constexpr std::int64_t daysOfCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}
static_assert(daysOfCivil(1970, 1, 1) == 0);
static_assert(daysOfCivil(2021, 3, 7) == 18693);

void BM_Bulk_walk(benchmark::State& state) {
    const Column& c = column();
    std::vector<std::int64_t> out(columnLength);
    for (auto _ : state) {
        for (std::size_t i = 0; i < columnLength; ++i) {
            tm t{};
            const char* end = DateParser::windowsStrptime(c.texts[i].data, columnFormat, &t);
            if (end == nullptr || *end != '\0') {
                out[i] = INT64_MIN;
                continue;
            }
            const std::int64_t days =
                daysOfCivil(t.tm_year + 1900, static_cast<unsigned>(t.tm_mon + 1),
                            static_cast<unsigned>(t.tm_mday));
            out[i] = (days * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) * 1000000000;
        }
        keep(out);
    }
    checkColumn(state, out);
}
BENCHMARK(BM_Bulk_walk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
