#!/usr/bin/env bash
# Embeds the libraries in a C++11 parent (add_subdirectory or FetchContent,
# shared or static), builds and runs the parent's programs (korvane-module-date's
# and korvane-timestamps' C one), and checks that the parent's install holds
# only the parent's own files.
# usage: embedded.sh SOURCE_DIR CONSUMERS_DIR COMPILER add_subdirectory|FetchContent ON|OFF|unset
# SOURCE_DIR may be a URL (file://...tar.gz) for FetchContent.
set -euo pipefail
source_dir=$1
consumers_dir=$2
compiler=$3
embed_with=$4
shared=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=(-DEMBED_WITH="$embed_with" -DCMAKE_CXX_COMPILER="$compiler")
if [[ $source_dir == *://* ]]; then
  args+=(-DKORVANE_SOURCE_URL="$source_dir")
else
  args+=(-DKORVANE_SOURCE_DIR="$source_dir")
fi
[[ $shared == unset ]] || args+=(-DBUILD_SHARED_LIBS="$shared")
cmake -S "$consumers_dir/embedded" -B "$work/build" -G Ninja "${args[@]}" >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
cmake --build "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
"$work/build/consumer"
"$work/build/timestamps_consumer"

cmake --install "$work/build" --prefix "$work/installed" >/dev/null
unexpected=$(cd "$work/installed" && find . -type f -o -type l | grep -v -e '/consumer$' -e '/timestamps_consumer$' -e 'parent_own' || true)
if [[ -n $unexpected ]]; then
  echo "the parent's install holds files that are not its own:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "embedded with $embed_with (BUILD_SHARED_LIBS $shared): parent untouched, install clean"
