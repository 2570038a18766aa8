#!/usr/bin/env bash
# The Windows DLLs: cross-builds the MinGW-w64 DLL (for MinGW programs) and the
# MSVC-ABI DLL (for MSVC and clang-cl programs), each for x64 and x86; checks
# all four; runs the MinGW x64 suite and the MSVC-ABI x64 driver under wine,
# and the x86 driver where wine can run 32-bit programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

for preset in windows-x64 windows-x86 windows-msvc-x64 windows-msvc-x86; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
dll=date-parser/korvane-module-date.dll
/usr/bin/python3 scripts/check-dll.py --abi gnu build/windows-x64/$dll build/windows-x86/$dll
/usr/bin/python3 scripts/check-dll.py --abi msvc \
  build/windows-msvc-x64/$dll build/windows-msvc-x86/$dll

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
cmake --preset windows-msvc-x64 -B build/windows-msvc-x64-switch \
  -DCMAKE_CXX_FLAGS=-DKORVANE_DATE_LABEL_TABLE=0 >/dev/null
cmake --build build/windows-msvc-x64-switch

# A private, headless wine prefix. Started once and kept warm, so that no
# lingering wine process holds ctest's output pipe between tests.
export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINEARCH=win64
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot -u >/dev/null 2>&1 </dev/null
fi
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit 0 >/dev/null 2>&1 </dev/null
ctest --preset windows-x64

# The driver says PASS or FAIL on its last line; a program wine could not
# start says neither, whatever its exit status: then this returns 2.
run_driver() { # machine [build directory]
  local machine=$1 build=${2:-build/windows-msvc-$1} output status=0
  output=$(cd fuzz/corpus && ls | wine "$root/$build/date-parser/korvane_date_msvc_driver.exe" --corpus 2>&1) || status=$?
  printf '%s\n' "$output"
  if grep -q "^PASS $machine:" <<<"$output"; then
    return 0
  elif grep -q "^FAIL $machine:" <<<"$output"; then
    echo "MSVC-ABI $machine driver failed (status $status)" >&2
    return 1
  fi
  return 2
}
for build in build/windows-msvc-x64 build/windows-msvc-x64-switch; do
  status=0
  run_driver x64 "$build" || status=$?
  [[ $status -ne 2 ]] || echo "MSVC-ABI x64 driver in $build did not start" >&2
  [[ $status -eq 0 ]] || exit 1
done
status=0
run_driver x86 || status=$?
if [[ $status -eq 2 ]]; then
  echo "MSVC-ABI x86 driver NOT RUN: this machine's wine cannot start 32-bit programs" \
    "(the DLL and the driver are built and the DLL is checked)"
elif [[ $status -ne 0 ]]; then
  exit 1
fi
