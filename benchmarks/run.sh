#!/usr/bin/env bash
# Times every parser on every case (Google Benchmark, median of 10) and draws
# docs/performance.svg from the results. Repetitions of all the benchmarks run
# interleaved in random order, so a slow spell of a shared machine falls on
# every parser alike instead of on whichever ran during it.
# usage: benchmarks/run.sh [RESULTS.json]   (builds the bench preset first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-$root/build/bench/results.json}
cmake --preset bench >/dev/null
cmake --build --preset bench --target parse_benchmark paired_ratio >/dev/null
# Pinned to one core: the cores of a machine can differ in speed.
pin=(); command -v taskset >/dev/null && pin=(taskset -c 0)
"${pin[@]}" build/bench/benchmarks/parse_benchmark --benchmark_repetitions=10 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.1 \
  --benchmark_out="$out" --benchmark_out_format=json
benchmarks/chart.py "$out" docs/performance.svg
echo "chart: docs/performance.svg"
echo "against glibc, in alternating bursts:"
"${pin[@]}" build/bench/benchmarks/paired_ratio
