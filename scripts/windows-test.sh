#!/usr/bin/env bash
# Cross-builds the Windows DLL for x64 and x86, checks both DLLs, and runs the
# x64 test suite under wine. (No 32-bit user space here: x86 is built and
# checked only.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset windows-x64
cmake --build --preset windows-x64
cmake --preset windows-x86
cmake --build --preset windows-x86
/usr/bin/python3 scripts/check-dll.py \
  build/windows-x64/date-parser/korvane-module-date.dll \
  build/windows-x86/date-parser/korvane-module-date.dll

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
