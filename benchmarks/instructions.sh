#!/usr/bin/env bash
# Instructions per parse for every case and parser, counted by callgrind:
# each is run N and 2N times and the difference divided by N, so start-up and
# set-up cancel out. Counts are repeatable on a busy machine; times are not.
# usage: benchmarks/instructions.sh [N]        the table, every parser (g++)
#        benchmarks/instructions.sh --check    ours only, built by g++ and by
#                                              clang, against the ceilings
#                                              below; fails when a case is over
# (builds the bench preset first: -O2, ours through the shared library; the
# clang build in build/bench-clang)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The most instructions per parse a change may cost, per compiler: the counts
# measured when the gate was last set (g++ 222 / 303 / 256 / 131, clang
# 229 / 315 / 265 / 133) plus 5%. Lower them when the parser gets faster;
# raising one is a decision, not a fix.
declare -A ceiling=([g++.iso]=233 [g++.rfc]=318 [g++.us12h]=269 [g++.fail]=138
  [clang.iso]=240 [clang.rfc]=330 [clang.us12h]=278 [clang.fail]=139)

check=false
n=2000
if [[ ${1:-} == --check ]]; then
  check=true
elif [[ -n ${1:-} ]]; then
  n=$1
fi

cmake --preset bench >/dev/null
cmake --build --preset bench --target instructions_driver >/dev/null
driver=$root/build/bench/benchmarks/instructions_driver

count() { # parser case iterations   (of $driver)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$driver" "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

per_parse() { # parser case
  "$driver" "$1" "$2" 1 || { echo "instructions.sh: $1 gives a wrong result on $2" >&2; exit 1; }
  local a b
  a=$(count "$1" "$2" "$n")
  b=$(count "$1" "$2" $((2 * n)))
  echo $(((b - a) / n))
}

if $check; then
  cmake --preset bench -B build/bench-clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build/bench-clang --target instructions_driver >/dev/null
  over=0
  for compiler in g++ clang; do
    [[ $compiler == clang ]] && driver=$root/build/bench-clang/benchmarks/instructions_driver
    for c in iso rfc us12h fail; do
      used=$(per_parse korvane "$c")
      limit=${ceiling[$compiler.$c]}
      if ((used > limit)); then
        echo "$compiler $c: $used instructions per parse, over the ceiling of $limit" >&2
        over=1
      else
        echo "$compiler $c: $used instructions per parse (ceiling $limit)"
      fi
    done
  done
  exit $over
fi

parsers=(floor korvane glibc get_time absl date)
printf '| case |'; printf ' %s |' "${parsers[@]}"; printf '\n|---|'
printf -- '---:|%.0s' "${parsers[@]}"; printf '\n'
for c in iso rfc us12h fail; do
  printf '| %s |' "$c"
  for p in "${parsers[@]}"; do
    printf ' %s |' "$(per_parse "$p" "$c")"
  done
  printf '\n'
done
