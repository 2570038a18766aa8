#!/usr/bin/env bash
# Builds everything and runs the whole test suite: installs what is missing,
# then the plain suite (Debug, warnings as errors), clang-tidy, the suite under ASan+UBSan
# and under TSan (g++ and clang), the suite built for 32-bit x86 and for
# aarch64, armhf, s390x and ppc64el (under qemu-user), a short fuzzing pass of
# each target, the Windows DLLs (their suites and drivers under wine, x86 too),
# the ABI against its baseline, the packages, and the benchmarks once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Each step's heading, and when it ends, the time it took beside its own name.
last=$SECONDS
current=""
step() {
  if [[ -n $current ]]; then
    printf '==== %s: %d s\n' "$current" $((SECONDS - last))
  fi
  current=$*
  last=$SECONDS
  [[ $current == done ]] || printf '\n==== %s\n' "$current"
}

# A Linux preset's workflow, its tests run side by side on every core.
linux_workflow() {
  CTEST_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset "$1"
}

step "plain suite"
linux_workflow dev
step "clang-tidy over the library, the tool, the tests and the fuzz targets"
scripts/tidy.sh
step "AddressSanitizer and UBSan"
linux_workflow asan
step "ThreadSanitizer, g++"
linux_workflow tsan
step "ThreadSanitizer, clang"
linux_workflow tsan-clang
step "32-bit x86 Linux (natively or under qemu-i386)"
linux_workflow linux-x86
for arch in aarch64 armhf s390x ppc64el; do
  step "Linux $arch (clang --target, under qemu-user)"
  linux_workflow linux-cross-$arch
done
step "fuzz smoke"
fuzz/smoke.sh "${KORVANE_DATE_FUZZ_SECONDS:-30}"
step "Windows DLLs: MinGW and MSVC-ABI, x64 and x86, checked and run under wine"
scripts/windows-test.sh
step "the shared object's ABI against the baseline in abi/ (abidiff)"
scripts/abi-check.sh
step "the Python wheel: built offline, installed in a fresh venv, imported"
scripts/python-wheel.sh
step "packages: Debian (lintian, unpacked and used), source tarball, Windows zip"
scripts/package.sh
step "benchmarks: built, each run once (not timed)"
cmake --workflow --preset bench
step "the Python benchmark, run once on a few strings (not timed)"
PYTHONPATH=build/bench/python /usr/bin/python3 benchmarks/python/bench.py --strings 20000
PYTHONPATH=build/bench/python /usr/bin/python3 benchmarks/python/offsets.py --strings 20000
PYTHONPATH=build/bench/python /usr/bin/python3 benchmarks/python/mixed.py --strings 20000
step "instruction counts per parse against their ceilings (callgrind, -O2, g++ and clang)"
benchmarks/instructions.sh --check
step "done"
