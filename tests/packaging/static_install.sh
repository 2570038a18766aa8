#!/usr/bin/env bash
# A static build of the libraries on their own, installed and used through
# their CMake and pkg-config packages: users define nothing themselves, and
# C programs link korvane-timestamps' C++ insides with what the packages say.
# usage: static_install.sh SOURCE_DIR CONSUMERS_DIR COMPILER [C_COMPILER]
set -euo pipefail
source_dir=$1
consumers_dir=$2
compiler=$3
c_compiler=${4:-cc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DBUILD_SHARED_LIBS=OFF -DKORVANE_DATE_BUILD_TESTS=OFF -DKORVANE_DATE_BUILD_TOOLS=OFF \
  >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
"$(dirname "$0")/consumers.sh" "$work/build" "$consumers_dir" "$compiler"
"$(dirname "$0")/consumers.sh" "$work/build" "$consumers_dir" "$compiler" korvane-timestamps \
  "$c_compiler"
if find "$work/build" -name 'libkorvane-module-date.so*' -o -name 'libkorvane-timestamps.so*' |
  grep -q .; then
  echo "a static build made a shared object" >&2
  exit 1
fi
