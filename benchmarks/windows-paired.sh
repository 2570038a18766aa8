#!/usr/bin/env bash
# The MSVC-ABI x64 DLL and the MinGW x64 DLL timed against each other under
# wine, in one paired run (benchmarks/windows_paired.cpp). Builds both DLLs
# (Release) and the timing program with MinGW-w64.
# usage: benchmarks/windows-paired.sh [ROUNDS]   (300 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for preset in windows-msvc-x64 windows-x64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target korvane-module-date >/dev/null
done
work=build/windows-paired
mkdir -p "$work"
cp build/windows-msvc-x64/date-parser/korvane-module-date.dll "$work/korvane-msvc.dll"
cp build/windows-x64/date-parser/korvane-module-date.dll "$work/korvane-mingw.dll"
x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -static -Wall -Wextra -I benchmarks \
  benchmarks/windows_paired.cpp -o "$work/windows_paired.exe"
export WINEPREFIX=$root/build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINELOADER=/usr/lib/wine/wine64
cd "$work"
/usr/lib/wine/wine64 windows_paired.exe korvane-msvc.dll korvane-mingw.dll "${1:-300}"
