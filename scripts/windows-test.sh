#!/usr/bin/env bash
# The Windows DLLs: cross-builds the MinGW-w64 DLL (for MinGW programs) and the
# MSVC-ABI DLL (for MSVC and clang-cl programs), each for x64 and x86; checks
# all four; under wine runs the MinGW suite and the MSVC-ABI driver (for both
# dispatch builds) of each machine. korvane-timestamps.dll, a C ABI, is built
# by MinGW-w64 alone and serves both kinds of program: its two DLLs are
# checked, and a C program of each toolchain runs against each of them. x86
# runs under 32-bit wine, through qemu-i386 where the kernel runs no 32-bit
# code (scripts/wine32.sh). The MinGW suites include parse-date.exe's own
# tests, the Linux ones with the program and wine as their parameters: all
# of them on x64, all but those of --follow on x86.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# parse-date.exe's xz, zstd and bzip2 decoders are compiled from Debian's
# sources; without them it reads gzip alone, and its tests say so.
scripts/fetch-codec-sources.sh >/dev/null ||
  echo "Debian's xz, bzip2 and zstd sources could not be had: parse-date.exe reads gzip alone"
for preset in windows-x64 windows-x86 windows-msvc-x64 windows-msvc-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
dll=date-parser/korvane-module-date.dll
/usr/bin/python3 scripts/check-dll.py --abi gnu build/windows-x64/$dll build/windows-x86/$dll
/usr/bin/python3 scripts/check-dll.py --abi msvc \
  build/windows-msvc-x64/$dll build/windows-msvc-x86/$dll
ts_dll=timestamps/korvane-timestamps.dll
/usr/bin/python3 scripts/check-dll.py --abi gnu build/windows-x64/$ts_dll build/windows-x86/$ts_dll

# Built twice from the same sources in another directory, the MSVC-ABI DLL
# and its import library must be byte-identical.
cmake --preset windows-msvc-x64 -B build/windows-msvc-x64-again >/dev/null
cmake --build build/windows-msvc-x64-again --target korvane-module-date
for file in $dll date-parser/korvane-module-date.lib; do
  cmp build/windows-msvc-x64/$file build/windows-msvc-x64-again/$file
done
echo "MSVC-ABI x64 DLL and import library: two builds byte-identical"

# MSVC itself has no label tables: the portable switch dispatch it gets, built
# by the same toolchain, runs the driver too.
for machine in x64 x86; do
  cmake --preset windows-msvc-$machine -B build/windows-msvc-$machine-switch \
    -DCMAKE_CXX_FLAGS=-DKORVANE_DATE_LABEL_TABLE=0 >/dev/null
  cmake --build build/windows-msvc-$machine-switch
done

# 64-bit programs go straight to the 64-bit loader: once wine32 is installed,
# Debian's `wine` starts the 32-bit one for every program.
wine64=/usr/lib/wine/wine64
export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINEARCH=win64
source "$root/scripts/wine32.sh"
trap 'wineserver -k >/dev/null 2>&1 || true; wine32_disable' EXIT
wine32_missing=
wine32_missing=$(wine32_enable) || true

# A private, headless wine prefix, made again when it lacks the 32-bit side
# that can now run. Its server is started once and kept warm, so that no
# lingering wine process holds ctest's output pipe between tests.
if [[ -z $wine32_missing ]]; then
  kind=with-32-bit boot=(wineboot -u)
else
  kind=64-bit-only boot=(env WINELOADER=$wine64 $wine64 wineboot -u)
fi
if [[ ! -f $WINEPREFIX/system.reg || ! -f $WINEPREFIX/korvane-prefix-$kind ]]; then
  "${boot[@]}" >/dev/null 2>&1 </dev/null
  wineserver -w
  rm -f "$WINEPREFIX"/korvane-prefix-*
  touch "$WINEPREFIX/korvane-prefix-$kind"
fi
wineserver -p >/dev/null 2>&1 </dev/null
WINELOADER=$wine64 $wine64 cmd /c exit 0 >/dev/null 2>&1 </dev/null
ctest --preset windows-x64

# A check program says PASS or FAIL on its last line; a program wine could
# not start says neither, whatever its exit status: then this returns 2.
run_checks() { # machine what command...
  local machine=$1 what=$2 output status=0
  shift 2
  output=$("$@" 2>&1) || status=$?
  printf '%s\n' "$output"
  if grep -q "^PASS $machine:" <<<"$output"; then
    return 0
  elif grep -q "^FAIL $machine:" <<<"$output"; then
    echo "$what failed (status $status)" >&2
    return 1
  fi
  echo "$what did not start" >&2
  return 2
}
run_driver() { # machine build-directory loader...
  local machine=$1 build=$2
  shift 2
  (cd fuzz/corpus && ls | run_checks "$machine" "MSVC-ABI $machine driver in $build" \
    "$@" "$root/$build/date-parser/korvane_date_msvc_driver.exe" --corpus)
}
# The MSVC-ABI C program, beside the MinGW-w64 build's DLL as a user's would
# be (the MinGW program runs in that build's ctest).
run_ts_consumer() { # machine loader...
  local machine=$1 folder=build/windows-msvc-$1/timestamps
  shift
  cp build/windows-$machine/$ts_dll "$folder/"
  run_checks "$machine" "MSVC-ABI $machine program on korvane-timestamps.dll" \
    "$@" "$root/$folder/korvane_ts_consumer.exe"
}
for build in build/windows-msvc-x64 build/windows-msvc-x64-switch; do
  run_driver x64 "$build" env WINELOADER=$wine64 $wine64
done
run_ts_consumer x64 env WINELOADER=$wine64 $wine64

if [[ -n $wine32_missing ]]; then
  echo "x86 suite, MSVC-ABI x86 drivers and x86 korvane-timestamps programs NOT RUN: $wine32_missing" \
    "(the DLLs and the drivers are built and the DLLs are checked)"
  exit 0
fi
ctest --preset windows-x86
for build in build/windows-msvc-x86 build/windows-msvc-x86-switch; do
  run_driver x86 "$build" wine
done
run_ts_consumer x86 wine
