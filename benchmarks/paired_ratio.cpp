// How many times faster than glibc's strptime each case parses, measured in
// alternating short bursts: korvane, glibc, korvane, one pair after another.
// A shared machine's speed drifts over seconds, so two runs timed apart can
// disagree by more than the difference being measured; bursts a fraction of
// a millisecond apart see the same machine, and the median of the per-pair
// ratios is steady from run to run.
// usage: paired_ratio [ROUNDS]   (600 by default; 1 just checks it works)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "parsers.h"

namespace bench {
namespace {

constexpr int burstLength = 10000;

template <typename P> double nanosecondsPerParse(P& parser) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < burstLength; ++i) {
        const bool parsed = parser.parse();
        asm volatile("" : : "r"(parsed) : "memory");
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / burstLength;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    const long rounds = argc > 1 ? std::atol(argv[1]) : 600;
    if (argc > 2 || rounds < 1) {
        std::fprintf(stderr, "usage: paired_ratio [ROUNDS]\n");
        return 2;
    }
    std::printf("| case | korvane ns | glibc ns | glibc / korvane |\n|---|---:|---:|---:|\n");
    for (const Case& c : cases) {
        Ours ours(c);
        Glibc glibc(c);
        std::vector<double> oursTimes, glibcTimes, ratios;
        for (long r = 0; r < rounds; ++r) {
            const double before = nanosecondsPerParse(ours);
            const double theirs = nanosecondsPerParse(glibc);
            const double after = nanosecondsPerParse(ours);
            oursTimes.push_back(before);
            oursTimes.push_back(after);
            glibcTimes.push_back(theirs);
            ratios.push_back(theirs / ((before + after) / 2));
        }
        if (!isCorrect(ours, ours.parse()) || !isCorrect(glibc, glibc.parse())) {
            std::fprintf(stderr, "paired_ratio: a wrong result on %s\n", c.name);
            return 1;
        }
        std::printf("| %s | %.1f | %.1f | %.2f |\n", c.name, median(oursTimes), median(glibcTimes),
                    median(ratios));
    }
    return 0;
}
