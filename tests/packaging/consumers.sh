#!/usr/bin/env bash
# Installs the build tree, moves the installed tree elsewhere (it must be
# relocatable), then builds and runs a user's program against it twice: with
# find_package and with pkg-config. Works for a shared and a static build.
set -euo pipefail
build_dir=$1
source_dir=$2
compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/moved"
prefix=$work/moved
# The directory of the library, shared or static, is the .pc file's parent.
libdir=$(dirname "$(dirname "$(find "$prefix" -name 'korvane-module-date.pc' | head -n 1)")")

cmake -S "$source_dir/find-package" -B "$work/find-package" -G Ninja \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/find-package" >/dev/null
"$work/find-package/consumer"

export PKG_CONFIG_PATH=$libdir/pkgconfig
if [[ -e $libdir/libkorvane-module-date.a ]] &&
  ! pkg-config --cflags korvane-module-date | grep -q -- '-DKORVANE_DATE_STATIC'; then
  echo "the static build's .pc file does not define KORVANE_DATE_STATIC" >&2
  exit 1
fi
# shellcheck disable=SC2046
"$compiler" -std=c++11 -Wall -Wextra -Werror "$source_dir/main.cpp" \
  $(pkg-config --cflags --libs korvane-module-date) -Wl,-rpath,"$libdir" -o "$work/pkg-config-consumer"
"$work/pkg-config-consumer"
