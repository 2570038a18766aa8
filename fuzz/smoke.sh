#!/usr/bin/env bash
# Short fuzzing pass for CI: fuzz/smoke.sh [SECONDS per target, default 30].
# Replays the corpus first, then fuzzes from it without writing to it. Each
# target runs on one core, so as many run at once as there are cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
cd "$root"
source fuzz/target-flags.sh
cmake --workflow --preset fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fuzz_one() {
  local target=$1
  mkdir -p "$scratch/$target"
  local flags
  read -ra flags <<<"$(target_flags "$target")"
  if "build/fuzz/fuzz/$target" -dict=fuzz/date.dict -max_total_time="$seconds" "${flags[@]}" \
    -artifact_prefix="$scratch/$target/" -print_final_stats=1 "$scratch/$target" fuzz/corpus \
    2>"$scratch/$target.log"; then
    grep -E '^stat::number_of_executed_units' "$scratch/$target.log" | sed "s/^/$target: /"
  else
    touch "$scratch/$target.failed"
  fi
}

targets=(parse_fuzzer timestamps_fuzzer fast_path_fuzzer tool_fuzzer guard_page_fuzzer)
lanes=$(nproc)
for ((i = 0; i < ${#targets[@]}; i += lanes)); do
  for target in "${targets[@]:i:lanes}"; do
    fuzz_one "$target" &
  done
  wait
done

# Reported one after another, whole, so that two failures do not interleave.
status=0
for target in "${targets[@]}"; do
  [[ -e $scratch/$target.failed ]] || continue
  echo "$target failed:" >&2
  tail -n 40 "$scratch/$target.log" >&2
  cp -r "$scratch/$target" build/ 2>/dev/null || true
  status=1
done
exit "$status"
