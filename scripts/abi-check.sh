#!/usr/bin/env bash
# The shared object's ABI against the baseline kept in abi/: the exported
# functions and every type behind them, as abidiff (libabigail) sees them in
# a release build with debug information. An incompatible change fails with
# abidiff's report; a compatible one (an addition) is reported and passes.
# usage: scripts/abi-check.sh            check
#        scripts/abi-check.sh --update   write the baseline anew, on purpose
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
baseline=abi/libkorvane-module-date.so.0.abi
build=build/abi
# The release build's code; -g only adds the type information abidw reads.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
  -DKORVANE_DATE_BUILD_TESTS=OFF -DKORVANE_DATE_BUILD_TOOLS=OFF \
  -DKORVANE_DATE_BUILD_CONSOLE_STUB=OFF -DKORVANE_DATE_INSTALL=OFF >/dev/null
cmake --build "$build" --target korvane-module-date >/dev/null
library=$build/date-parser/libkorvane-module-date.so.0
current=$build/libkorvane-module-date.so.0.abi
# Neither the build's paths nor source lines are part of the ABI.
abidw --no-corpus-path --no-comp-dir-path --no-show-locs --out-file "$current" "$library"
if [[ ${1:-} == --update ]]; then
  cp "$current" "$baseline"
  echo "abi-check.sh: baseline written to $baseline"
  exit 0
fi
status=0
abidiff --no-added-syms "$baseline" "$current" || status=$?
# abidiff's status is a bit field: 1 error, 2 usage, 4 a change, 8 an
# incompatible change.
if ((status & 11)); then
  echo "abi-check.sh: the ABI changed incompatibly (report above); if that is meant, bump the" \
    "SONAME and run scripts/abi-check.sh --update" >&2
  exit 1
fi
if ((status & 4)); then
  echo "abi-check.sh: compatible changes (report above); scripts/abi-check.sh --update records them"
else
  echo "abi-check.sh: the ABI is the baseline's"
fi
