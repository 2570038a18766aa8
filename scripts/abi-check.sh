#!/usr/bin/env bash
# The shared objects' ABI against the baselines kept in abi/: the exported
# functions and every type behind them, as abidiff (libabigail) sees them in
# a release build with debug information. An incompatible change fails with
# abidiff's report; a compatible one (an addition) is reported and passes.
# usage: scripts/abi-check.sh [LIBRARY...]            check
#        scripts/abi-check.sh --update [LIBRARY...]   write the baselines anew, on purpose
# LIBRARY: korvane-module-date or korvane-timestamps; both when none is named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
update=false
if [[ ${1:-} == --update ]]; then
  update=true
  shift
fi
libraries=("$@")
((${#libraries[@]})) || libraries=(korvane-module-date korvane-timestamps)
build=build/abi
# The release build's code; -g only adds the type information abidw reads.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g \
  -DKORVANE_DATE_BUILD_TESTS=OFF -DKORVANE_DATE_BUILD_TOOLS=OFF \
  -DKORVANE_DATE_BUILD_CONSOLE_STUB=OFF -DKORVANE_DATE_INSTALL=OFF >/dev/null
failed=0
for library in "${libraries[@]}"; do
  # korvane-timestamps holds the whole timestamp layer: only what its C
  # functions reach counts, and the structs behind its opaque handles,
  # defined outside its public headers, do not. Its callers own the structs
  # its functions take, so any change to a type they reach fails too
  # (abidiff calls it a change, not an incompatible one); new functions pass.
  case $library in
    korvane-module-date) folder=date-parser private=() fatal=11 ;;
    korvane-timestamps)
      folder=timestamps fatal=15
      private=(--exported-interfaces-only --headers-dir timestamps/include/korvane
        --drop-private-types) ;;
    *) echo "abi-check.sh: unknown library $library" >&2; exit 2 ;;
  esac
  soname=lib$library.so.0
  baseline=abi/$soname.abi
  cmake --build "$build" --target "$library" >/dev/null
  current=$build/$soname.abi
  # Neither the build's paths nor source lines are part of the ABI.
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs "${private[@]}" --out-file "$current" \
    "$build/$folder/$soname"
  if $update; then
    cp "$current" "$baseline"
    echo "abi-check.sh: baseline written to $baseline"
    continue
  fi
  status=0
  abidiff --no-added-syms "$baseline" "$current" || status=$?
  # abidiff's status is a bit field: 1 error, 2 usage, 4 a change, 8 an
  # incompatible change.
  if ((status & fatal)); then
    echo "abi-check.sh: $soname's ABI changed incompatibly (report above); if that is meant," \
      "bump the SONAME and run scripts/abi-check.sh --update $library" >&2
    failed=1
  elif ((status & 4)); then
    echo "abi-check.sh: $soname: compatible changes (report above);" \
      "scripts/abi-check.sh --update $library records them"
  else
    echo "abi-check.sh: $soname's ABI is the baseline's"
  fi
done
exit $failed
