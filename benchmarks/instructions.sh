#!/usr/bin/env bash
# Instructions per parse for every case and parser, counted by callgrind:
# each is run N and 2N times and the difference divided by N, so start-up and
# set-up cancel out. Counts are repeatable on a busy machine; times are not.
# usage: benchmarks/instructions.sh [N]   (builds the bench preset first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-2000}
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench --target instructions_driver >/dev/null
driver=$root/build/bench/benchmarks/instructions_driver

count() { # parser case iterations
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$driver" "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

parsers=(floor korvane glibc get_time absl date)
printf '| case |'; printf ' %s |' "${parsers[@]}"; printf '\n|---|'
printf -- '---:|%.0s' "${parsers[@]}"; printf '\n'
for c in iso rfc us12h fail; do
  printf '| %s |' "$c"
  for p in "${parsers[@]}"; do
    "$driver" "$p" "$c" 1 || { echo "instructions.sh: $p gives a wrong result on $c" >&2; exit 1; }
    a=$(count "$p" "$c" "$n")
    b=$(count "$p" "$c" $((2 * n)))
    printf ' %s |' $(((b - a) / n))
  done
  printf '\n'
done
