// Every parser the benchmarks compare, as types with one shape, so each loop
// is compiled for its parser with no indirect call in it:
//   explicit P(const Case&);   prepares inputs, streams and formats
//   bool parse();              the timed work
//   tm result() const;         the last successful parse, converted if need be
//   static const char* name;
//   const char* substitution;  non-null when the peer got the nearest format
#ifndef KORVANE_DATE_BENCHMARKS_PARSERS_H
#define KORVANE_DATE_BENCHMARKS_PARSERS_H

#include <korvane/date_parser.h>

#include <absl/time/time.h>
#include <date/date.h>

#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>

#include "cases.h"
#include "floor.h"

namespace bench {

struct Ours {
    static constexpr const char* name = "korvane";
    const char* substitution = nullptr;
    const Case& c;
    tm t{};
    explicit Ours(const Case& chosen) : c(chosen) {}
    bool parse() { return DateParser::windowsStrptime(c.input, c.format, &t) != nullptr; }
    tm result() const { return t; }
};

struct Glibc {
    static constexpr const char* name = "glibc strptime";
    const char* substitution = nullptr;
    const Case& c;
    tm t{};
    explicit Glibc(const Case& chosen) : c(chosen) {}
    bool parse() { return strptime(c.input, c.format, &t) != nullptr; }
    tm result() const { return t; }
};

struct GetTime {
    static constexpr const char* name = "std::get_time";
    const char* substitution = nullptr;
    const Case& c;
    std::istringstream stream;
    std::string input;
    tm t{};
    explicit GetTime(const Case& chosen) : c(chosen), input(chosen.input) {}
    bool parse() {
        stream.clear();
        stream.str(input);
        stream >> std::get_time(&t, c.format);
        return !stream.fail();
    }
    tm result() const { return t; }
};

struct Absl {
    static constexpr const char* name = "absl ParseTime";
    const char* substitution = nullptr;
    const Case& c;
    std::string format, input, error;
    absl::Time time;
    explicit Absl(const Case& chosen) : c(chosen), format(chosen.format), input(chosen.input) {}
    bool parse() { return absl::ParseTime(format, input, absl::UTCTimeZone(), &time, &error); }
    tm result() const { return absl::ToTM(time, absl::UTCTimeZone()); }
};

// date::parse drops the PM of "%I ... %p" into a sys_seconds here, so the
// 12-hour case gets its 24-hour equivalent.
struct HinnantDate {
    static constexpr const char* name = "date::parse";
    const char* substitution = nullptr;
    const Case& c;
    std::string format, input;
    std::istringstream stream;
    date::sys_seconds time{};
    explicit HinnantDate(const Case& chosen)
        : c(chosen), format(chosen.format), input(chosen.input) {
        if (std::strcmp(chosen.name, "us12h") == 0) {
            format = "%m/%d/%y %H:%M:%S";
            input = "03/07/21 14:05:09";
            substitution = "\"%m/%d/%y %H:%M:%S\" on \"03/07/21 14:05:09\"";
        }
    }
    bool parse() {
        stream.clear();
        stream.str(input);
        stream >> date::parse(format, time);
        return !stream.fail();
    }
    tm result() const {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
        tm t{};
        gmtime_r(&seconds, &t);
        return t;
    }
};

struct Floor {
    static constexpr const char* name = "hand-written floor";
    const char* substitution = nullptr;
    const Case& c;
    tm t{};
    FloorParser parser;
    explicit Floor(const Case& chosen) : c(chosen), parser(floorParserFor(chosen.name)) {}
    bool parse() { return parser(c.input, &t); }
    tm result() const { return t; }
};

// True when the parser's verdict and result are right for the case.
template <typename P> bool isCorrect(const P& parser, bool parsed) {
    if (!parser.c.parses) return !parsed;
    return parsed && fieldsMatch(parser.c, parser.result());
}

} // namespace bench

#endif // KORVANE_DATE_BENCHMARKS_PARSERS_H
