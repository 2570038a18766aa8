#!/usr/bin/env bash
# A static build of the library on its own, installed and used through its
# CMake and pkg-config packages: users define nothing themselves.
# usage: static_install.sh SOURCE_DIR CONSUMERS_DIR COMPILER
set -euo pipefail
source_dir=$1
consumers_dir=$2
compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
  -DBUILD_SHARED_LIBS=OFF -DKORVANE_DATE_BUILD_TESTS=OFF -DKORVANE_DATE_BUILD_TOOLS=OFF \
  >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
"$(dirname "$0")/consumers.sh" "$work/build" "$consumers_dir" "$compiler"
if find "$work/build" -name 'libkorvane-module-date.so*' | grep -q .; then
  echo "a static build made a shared object" >&2
  exit 1
fi
