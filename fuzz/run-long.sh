#!/usr/bin/env bash
# Long fuzzing run: fuzz/run-long.sh HOURS (fractions allowed, per target).
# Builds the clang fuzz preset, runs the targets side by side for HOURS each,
# then merges whatever new coverage they found into fuzz/corpus. Logs and any
# crash inputs land in build/fuzz-runs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hours=${1:?usage: fuzz/run-long.sh HOURS}
seconds=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); if (s < 1) exit 1; print s }') ||
  { echo "run-long.sh: HOURS must be a positive number, not \"$hours\"" >&2; exit 2; }

cd "$root"
source fuzz/target-flags.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
runs=$root/build/fuzz-runs
mkdir -p "$runs"

pids=()
for target in parse_fuzzer timestamps_fuzzer fast_path_fuzzer tool_fuzzer guard_page_fuzzer; do
  mkdir -p "$runs/$target/new" "$runs/$target/crashes"
  read -ra flags <<<"$(target_flags "$target")"
  "$root/build/fuzz/fuzz/$target" -dict=fuzz/date.dict -max_total_time="$seconds" "${flags[@]}" \
    -print_final_stats=1 -artifact_prefix="$runs/$target/crashes/" \
    "$runs/$target/new" fuzz/corpus >"$runs/$target/log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in parse_fuzzer timestamps_fuzzer fast_path_fuzzer tool_fuzzer guard_page_fuzzer; do
  "$root/build/fuzz/fuzz/$target" -merge=1 fuzz/corpus "$runs/$target/new" \
    >>"$runs/$target/log" 2>&1
  echo "== $target"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$runs/$target/log" || true
  grep -E '^#[0-9]+ +DONE' "$runs/$target/log" | tail -n 1 || true
  ls "$runs/$target/crashes"
done
echo "corpus: $(ls fuzz/corpus | wc -l) inputs"
exit $status
