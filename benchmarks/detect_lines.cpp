// The line detector against reading the same lines with their FORMAT
// given, per log shape: the lines a sample of one input holds, detected
// whole, then read by a MatchFinder of the one FORMAT, in turns; the median
// of the per-pair figures. Before any timing, detection must find the
// shape's FORMAT on every line.
// usage: detect_lines [ROUNDS]   (30 rounds by default; 1 just checks it works)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "format_check.h"
#include "format_plan.h"
#include "log_shapes.h"
#include "match_finder.h"
#include "shape_detection.h"

namespace ts = korvane::timestamps;

namespace {

struct Shape {
    const char* name;
    const char* format;
    // The line for the i-th value: its timestamp and a message.
    void (*write)(char* out, std::size_t size, const tm& t, int i);
};

constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const Shape shapes[] = {
    {"RFC 3339 ms Z", "%Y-%m-%dT%H:%M:%S.%f%z",
     [](char* out, std::size_t size, const tm& t, int i) {
         std::snprintf(out, size,
                       "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ web-%d GET /index.html 200\n",
                       t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                       (i * 600) % 1000, i % 4);
     }},
    {"Python logging", "%Y-%m-%d %H:%M:%S,%f",
     [](char* out, std::size_t size, const tm& t, int i) {
         std::snprintf(out, size, "%04d-%02d-%02d %02d:%02d:%02d,%03d INFO worker %d started\n",
                       t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                       (i * 7) % 1000, i % 16);
     }},
    {"CLF", "%d/%b/%Y:%H:%M:%S %z",
     [](char* out, std::size_t size, const tm& t, int i) {
         std::snprintf(
             out, size,
             "10.0.%d.%d - - [%02d/%s/%04d:%02d:%02d:%02d +0100] \"GET / HTTP/1.1\" 200\n", i % 256,
             i % 100, t.tm_mday, months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
     }},
    {"syslog", "%b %e %H:%M:%S",
     [](char* out, std::size_t size, const tm& t, int i) {
         std::snprintf(out, size, "%s %2d %02d:%02d:%02d host sshd[%d]: session opened\n",
                       months[t.tm_mon], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1000 + i);
     }},
};

std::string linesOf(const Shape& shape) {
    std::string text;
    char line[256];
    for (int i = 0; i < static_cast<int>(ts::detectionLines); ++i) {
        const std::time_t seconds = 1615766400 + static_cast<std::time_t>(i) * 166;
        tm t{};
        gmtime_r(&seconds, &t);
        shape.write(line, sizeof line, t, i);
        text += line;
    }
    return text;
}

// Reads every line of `text` with `finder`, as a run with the FORMAT given
// does; the lines read.
std::size_t readLines(ts::MatchFinder& finder, const std::string& text, std::string& line) {
    std::size_t read = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        line.assign(text, begin, end - begin);
        begin = end + 1;
        ts::Match match;
        if (finder.find(&line[0], line.size(), match)) ++read;
    }
    return read;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (rounds < 1) {
        std::fprintf(stderr, "detect_lines: ROUNDS must be a positive number\n");
        return 2;
    }
    ts::ShapeDetector detector{ts::PlanSettings{}};
    std::printf("%-16s %14s %14s %8s\n", "shape", "detect ns/line", "given ns/line", "ratio");
    for (const Shape& shape : shapes) {
        const std::string text = linesOf(shape);
        const ts::Detection detection = detector.detect(text);
        if (detection.formats.size() != 1 ||
            std::string(ts::logShapes[detection.formats[0].shape].format) != shape.format ||
            detection.formats[0].lines != ts::detectionLines) {
            std::fprintf(stderr, "detect_lines: %s is not detected as %s\n", shape.name,
                         shape.format);
            return 1;
        }
        const std::string format = shape.format;
        ts::PlanSettings settings;
        settings.restAllowed = true;
        settings.search = !detection.formats[0].atStart;
        const std::vector<ts::FormatPlan> plans{
            ts::FormatPlan(format, ts::parseFormat(format), settings)};
        ts::MatchFinder finder(plans, settings.search, false);
        std::string line;
        if (readLines(finder, text, line) != ts::detectionLines) {
            std::fprintf(stderr, "detect_lines: %s is not read by its FORMAT\n", shape.name);
            return 1;
        }
        std::vector<double> detecting;
        std::vector<double> given;
        for (int round = 0; round < rounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            const ts::Detection again = detector.detect(text);
            detecting.push_back(secondsSince(start) * 1e9 / ts::detectionLines);
            start = std::chrono::steady_clock::now();
            const std::size_t read = readLines(finder, text, line);
            given.push_back(secondsSince(start) * 1e9 / ts::detectionLines);
            if (again.linesRead != read) return 1;
        }
        std::vector<double> ratios;
        for (std::size_t i = 0; i < detecting.size(); ++i) {
            ratios.push_back(detecting[i] / given[i]);
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("%-16s %14.0f %14.0f %7.1fx\n", shape.name, median(detecting), median(given),
                    median(ratios));
    }
    return 0;
}
