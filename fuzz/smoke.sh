#!/usr/bin/env bash
# Short fuzzing pass for CI: fuzz/smoke.sh [SECONDS per target, default 60].
# Replays the corpus first, then fuzzes from it without writing to it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
cd "$root"
cmake --workflow --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in parse_fuzzer timestamps_fuzzer tool_fuzzer guard_page_fuzzer; do
  mkdir -p "$scratch/$target"
  "build/fuzz/fuzz/$target" -dict=fuzz/date.dict -max_total_time="$seconds" \
    -artifact_prefix="$scratch/$target/" -print_final_stats=1 "$scratch/$target" fuzz/corpus \
    2>"$scratch/$target.log" || { tail -n 40 "$scratch/$target.log"; cp -r "$scratch/$target" build/ 2>/dev/null; exit 1; }
  grep -E '^stat::number_of_executed_units' "$scratch/$target.log" | sed "s/^/$target: /"
done
