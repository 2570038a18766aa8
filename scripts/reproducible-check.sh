#!/usr/bin/env bash
# Two builds of HEAD, in different directories at different times, must give
# the same bytes: the shared object, the Debian packages, the four Windows
# DLLs (MSVC ABI and MinGW, x64 and x86) with their import libraries, and
# korvane-timestamps.dll (MinGW, x64 and x86) with its import libraries. Times
# come from SOURCE_DATE_EPOCH, the last commit's, as Debian's builds set it.
# Prints each file's verdict; exits 1 when any differs.
# usage: scripts/reproducible-check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
work=$(mktemp -d /var/tmp/korvane-reproducible-XXXXXX)
trap 'rm -rf "$work"' EXIT

build_all() { # SOURCE-DIRECTORY OUTPUT-DIRECTORY
  local src=$1 out=$2
  mkdir -p "$out"
  git clone --quiet "$root" "$src"
  (
    cd "$src"
    cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DKORVANE_DATE_DEBIAN_PACKAGES=ON -DKORVANE_DATE_BUILD_TESTS=OFF \
      -DKORVANE_DATE_BUILD_TOOLS=ON -DKORVANE_DATE_BUILD_CONSOLE_STUB=OFF >/dev/null
    cmake --build build/package >/dev/null
    # korvane-timestamps' shared object and Debian packages too.
    (cd build/package && cpack -G DEB >/dev/null &&
      cpack --config CPackTimestampsConfig.cmake -G DEB >/dev/null)
    cp build/package/date-parser/libkorvane-module-date.so.0.* \
      build/package/timestamps/libkorvane-timestamps.so.0.* build/package/packages/*.deb "$out/"
    for build in msvc-x64 msvc-x86 x64 x86; do
      cmake --preset "windows-$build" -DKORVANE_DATE_BUILD_TESTS=OFF \
        -DKORVANE_DATE_BUILD_FUZZERS=OFF >/dev/null
      # The MSVC-ABI builds make korvane-timestamps' import library alone,
      # as they configure.
      targets=(korvane-module-date)
      [[ $build == msvc-* ]] || targets+=(korvane-timestamps)
      cmake --build "build/windows-$build" --target "${targets[@]}" >/dev/null
      for file in build/windows-$build/date-parser/*korvane-module-date*.{dll,lib,a} \
          build/windows-$build/timestamps/*korvane-timestamps*.{dll,lib,a}; do
        [[ -e $file ]] && cp "$file" "$out/$build-${file##*/}"
      done
    done
  )
}

build_all "$work/a/src" "$work/a/out"
sleep 2 # another second on every clock the builds could read
build_all "$work/elsewhere/deeper/src" "$work/b/out"

status=0
for file in "$work"/a/out/*; do
  name=${file##*/}
  if cmp -s "$file" "$work/b/out/$name"; then
    echo "identical: $name"
  else
    echo "DIFFERENT: $name"
    status=1
  fi
done
exit $status
