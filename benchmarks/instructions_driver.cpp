// Runs one parser on one case N times, for instruction counting under
// callgrind: instructions_driver PARSER CASE N. Exits 1 on a wrong result.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "parsers.h"

namespace bench {
namespace {

// The parser is built once, outside the loop, so its setup cost does not grow with n. Only the
// last parse is checked; with n at 0 parsed stays false, which passes only for a case that must be
// rejected.
template <typename P> int run(const Case& c, long n) {
    P parser(c);
    bool parsed = false;
    for (long i = 0; i < n; ++i) {
        parsed = parser.parse();
        // The empty asm claims to use the result and touch memory, so the compiler can neither
        // drop a parse nor merge the repeats.
        asm volatile("" : : "r"(parsed) : "memory");
    }
    return isCorrect(parser, parsed) ? 0 : 1;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    if (argc != 4) {
        std::fprintf(stderr, "usage: instructions_driver PARSER CASE N\n");
        return 2;
    }
    const Case* chosen = nullptr;
    for (const Case& c : cases) {
        if (std::strcmp(c.name, argv[2]) == 0) chosen = &c;
    }
    // atol yields 0 for text that is not a number.
    const long n = std::atol(argv[3]);
    if (chosen == nullptr || n < 0) {
        std::fprintf(stderr, "instructions_driver: unknown case \"%s\"\n", argv[2]);
        return 2;
    }
    const char* p = argv[1];
    // Each branch instantiates its own loop, so the choice of parser is made once, before any
    // parse.
    if (std::strcmp(p, "floor") == 0) return run<Floor>(*chosen, n);
    if (std::strcmp(p, "korvane") == 0) return run<Ours>(*chosen, n);
    if (std::strcmp(p, "glibc") == 0) return run<Glibc>(*chosen, n);
    if (std::strcmp(p, "get_time") == 0) return run<GetTime>(*chosen, n);
    if (std::strcmp(p, "absl") == 0) return run<Absl>(*chosen, n);
    if (std::strcmp(p, "date") == 0) return run<HinnantDate>(*chosen, n);
    std::fprintf(stderr, "instructions_driver: unknown parser \"%s\"\n", p);
    return 2;
}
