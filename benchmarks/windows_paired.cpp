// The two Windows builds of the library against each other, in one process
// under the same conditions: the MSVC-ABI DLL (clang-cl) and the MinGW DLL
// (g++), timed in alternating short bursts, MSVC-ABI, MinGW, MSVC-ABI, as
// paired_ratio does; the median of the per-pair ratios is what to compare.
// Both DLLs are loaded by path from copies under distinct names.
// usage: windows_paired MSVC-DLL MINGW-DLL [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "cases.h"

namespace {

using ParseFunction = char* (*)(const char*, const char*, tm*);

constexpr int burstLength = 10000;

ParseFunction load(const char* path, const char* name) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) return nullptr;
    FARPROC address = GetProcAddress(module, name);
    ParseFunction function = nullptr;
    std::memcpy(&function, &address, sizeof function);
    return function;
}

double nanosecondsPerParse(ParseFunction parse, const bench::Case& c, double tick) {
    tm t{};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < burstLength; ++i) {
        char* result = parse(c.input, c.format, &t);
        asm volatile("" : : "r"(result) : "memory");
    }
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * tick / burstLength;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: windows_paired MSVC-DLL MINGW-DLL [ROUNDS]\n");
        return 2;
    }
    const long rounds = argc == 4 ? std::atol(argv[3]) : 300;
    const ParseFunction msvc = load(argv[1], "?windowsStrptime@DateParser@@YAPEADPEBD0PEAUtm@@@Z");
    const ParseFunction mingw = load(argv[2], "_ZN10DateParser15windowsStrptimeEPKcS1_P2tm");
    if (msvc == nullptr || mingw == nullptr || rounds < 1) {
        std::fprintf(stderr, "windows_paired: cannot load %s\n",
                     msvc == nullptr ? argv[1] : argv[2]);
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double tick = 1e9 / static_cast<double>(frequency.QuadPart);
    std::printf("| case | MSVC-ABI ns | MinGW ns | MinGW / MSVC-ABI |\n|---|---:|---:|---:|\n");
    for (const bench::Case& c : bench::cases) {
        tm a{}, b{};
        const bool parsedA = msvc(c.input, c.format, &a) != nullptr;
        const bool parsedB = mingw(c.input, c.format, &b) != nullptr;
        if (parsedA != c.parses || parsedB != c.parses ||
            (c.parses && (!bench::fieldsMatch(c, a) || !bench::fieldsMatch(c, b)))) {
            std::fprintf(stderr, "windows_paired: a wrong result on %s\n", c.name);
            return 1;
        }
        std::vector<double> msvcTimes, mingwTimes, ratios;
        for (long r = 0; r < rounds; ++r) {
            const double before = nanosecondsPerParse(msvc, c, tick);
            const double theirs = nanosecondsPerParse(mingw, c, tick);
            const double after = nanosecondsPerParse(msvc, c, tick);
            msvcTimes.push_back(before);
            msvcTimes.push_back(after);
            mingwTimes.push_back(theirs);
            ratios.push_back(theirs / ((before + after) / 2));
        }
        std::printf("| %s | %.1f | %.1f | %.2f |\n", c.name, median(msvcTimes), median(mingwTimes),
                    median(ratios));
    }
    return 0;
}
