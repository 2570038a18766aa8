// One benchmark per case and per parser, side by side in one run. Each checks
// its parser's last result after the loop.
#include <benchmark/benchmark.h>

#include <string>

#include "parsers.h"

namespace bench {
namespace {

template <typename P> void parseCase(benchmark::State& state, const Case* c) {
    P parser(*c);
    bool parsed = false;
    for (auto _ : state) {
        parsed = parser.parse();
        benchmark::DoNotOptimize(parsed);
        benchmark::ClobberMemory();
    }
    if (!isCorrect(parser, parsed)) {
        state.SkipWithError("wrong result");
    }
    if (parser.substitution != nullptr) {
        state.SetLabel(std::string("nearest format: ") + parser.substitution);
    }
}

template <typename P> void registerParser() {
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string(c.name) + "/" + P::name).c_str(), parseCase<P>,
                                     &c);
    }
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    registerParser<Floor>();
    registerParser<Ours>();
    registerParser<Glibc>();
    registerParser<GetTime>();
    registerParser<Absl>();
    registerParser<HinnantDate>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
