#!/usr/bin/env bash
# Builds everything and runs the whole test suite: installs what is missing,
# then the plain suite (Debug, warnings as errors), the suite under ASan+UBSan
# and under TSan (g++ and clang), and a short fuzzing pass of each target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

step() { printf '\n==== %s\n' "$*"; }

step "plain suite"
cmake --workflow --preset dev
step "AddressSanitizer and UBSan"
cmake --workflow --preset asan
step "ThreadSanitizer, g++"
cmake --workflow --preset tsan
step "ThreadSanitizer, clang"
cmake --workflow --preset tsan-clang
step "fuzz smoke"
fuzz/smoke.sh "${KORVANE_DATE_FUZZ_SECONDS:-60}"
step "Windows DLL: x64 and x86 cross-built and checked, x64 suite under wine"
scripts/windows-test.sh
step "benchmarks: built, each run once (not timed)"
cmake --workflow --preset bench
