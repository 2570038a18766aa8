/*
 * Parses a fixed set of format and input pairs on the main thread, then has eight threads repeat
 * the parses and count results that differ. Workers share the expected pointers and records
 * read-only; each parse fills a local record, and only the atomic counter is written in common.
 * The baseline must be complete before the first thread starts.
 */
#include "korvane/date_parser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Job {
    const char* format;
    const char* input;
};

const Job jobs[] = {
    {"%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09"},
    {"%a, %d %b %Y %H:%M:%S", "Sun, 07 Mar 2021 14:05:09"},
    {"%m/%d/%y %I:%M:%S %p", "03/07/21 02:05:09 PM"},
    {"%C %y %C", "15 07 16"},
    {"%c", "12/31/99 23:59:61"},
    {"%Y-%m-%d", "2021-13-07"},
    {"%j %U %t%Y", "366 53 \t2020"},
};

// Calls on different records from many threads at once give exactly the
// results of single-threaded calls (and are clean under ThreadSanitizer).
TEST(Concurrency, ParallelParsesMatchSequentialOnes) {
    constexpr std::size_t jobCount = sizeof jobs / sizeof jobs[0];
    tm expected[jobCount];
    const char* expectedEnd[jobCount];
    for (std::size_t i = 0; i < jobCount; ++i) {
        // Zeroed like the workers' records, so fields a parse leaves alone still match in memcmp.
        expected[i] = tm{};
        expectedEnd[i] = DateParser::windowsStrptime(jobs[i].input, jobs[i].format, &expected[i]);
    }

    constexpr int threadCount = 8;
    constexpr int rounds = 2000;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < rounds; ++round) {
                // Staggers the threads over the rows: thread 2 in round 6 takes 8 % 7 = row 1.
                // Seven is odd, so a thread returns to a row with the other parity and reaches it
                // through both entry points.
                const std::size_t i = static_cast<std::size_t>(thread + round) % jobCount;
                tm t{};
                const char* end =
                    (round % 2 == 0)
                        ? DateParser::windowsStrptime(jobs[i].input, jobs[i].format, &t)
                        : DateParser::CDateParser::strpTime(jobs[i].input, jobs[i].format, &t);
                if (end != expectedEnd[i] || std::memcmp(&t, &expected[i], sizeof t) != 0) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
