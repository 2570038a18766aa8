#!/usr/bin/env bash
# Installs the build tree, moves the installed tree elsewhere (it must be
# relocatable), then builds and runs a user's programs against one of its
# libraries: with find_package and with pkg-config. Works for a shared and a
# static build.
# usage: consumers.sh BUILD_DIR|PREFIX CONSUMERS_DIR COMPILER [LIBRARY [C_COMPILER]]
# LIBRARY: korvane-module-date (the default) or korvane-timestamps. A PREFIX
# (a folder without CMakeCache.txt, such as unpacked Debian packages' usr) is
# used as it is.
set -euo pipefail
build_dir=$1
source_dir=$2
compiler=$3
library=${4:-korvane-module-date}
c_compiler=${5:-cc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $library in
  korvane-module-date)
    cmake_consumer=find-package static_define=KORVANE_DATE_STATIC
    programs=(consumer) ;;
  korvane-timestamps)
    cmake_consumer=timestamps static_define=KORVANE_TS_STATIC
    programs=(c_consumer cxx17_consumer cxx20_consumer) ;;
  *) echo "consumers.sh: unknown library $library" >&2; exit 2 ;;
esac

if [[ -e $build_dir/CMakeCache.txt ]]; then
  cmake --install "$build_dir" --prefix "$work/staged" >/dev/null
  mv "$work/staged" "$work/moved"
  prefix=$work/moved
else
  prefix=$build_dir
fi
# The directory of the library, shared or static, is the .pc file's parent.
libdir=$(dirname "$(dirname "$(find "$prefix" -name "$library.pc" | head -n 1)")")

args=(-DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix")
[[ $library == korvane-module-date ]] || args+=(-DCMAKE_C_COMPILER="$c_compiler")
cmake -S "$source_dir/$cmake_consumer" -B "$work/find-package" -G Ninja "${args[@]}" >/dev/null
cmake --build "$work/find-package" >/dev/null
for program in "${programs[@]}"; do
  "$work/find-package/$program"
done

export PKG_CONFIG_PATH=$libdir/pkgconfig
if [[ -e $libdir/lib$library.a ]] &&
  ! pkg-config --cflags "$library" | grep -q -- "-D$static_define"; then
  echo "the static build's .pc file does not define $static_define" >&2
  exit 1
fi
with_pkg_config() { # NAME COMPILER SOURCE FLAG...
  local name=$1 program_compiler=$2 source=$3
  shift 3
  # shellcheck disable=SC2046
  "$program_compiler" "$@" -Wall -Wextra -Werror "$source_dir/$source" \
    $(pkg-config --cflags --libs "$library") -Wl,-rpath,"$libdir" -o "$work/$name"
  "$work/$name"
}
case $library in
  korvane-module-date)
    with_pkg_config pkg-config-consumer "$compiler" main.cpp -std=c++11 ;;
  korvane-timestamps)
    with_pkg_config c99-consumer "$c_compiler" timestamps/consumer.c -std=c99 -pedantic
    for standard in 17 20; do
      with_pkg_config "c++$standard-consumer" "$compiler" timestamps/consumer.cpp \
        "-std=c++$standard" -pedantic -DKORVANE_CONSUMER_CPLUSPLUS=20${standard}00L
    done
    # The public headers stand on their own: no absl type or header reaches
    # a user.
    if grep -rnE -e '#[[:space:]]*include[[:space:]]*[<"]absl/' -e 'absl::' "$prefix/include"; then
      echo "an installed header uses absl (above)" >&2
      exit 1
    fi ;;
esac
