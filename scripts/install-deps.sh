#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the whole test suite
# need and the machine lacks. Does nothing when all is present.
set -euo pipefail

packages=(
  # build and unit tests
  cmake ninja-build g++ libgtest-dev pkg-config python3 binutils
  # GNU time: the tool's memory tests read its peak from it; the tz database
  # the tool's zone tests read
  time tzdata
  # the locale sources and charmaps the white-space tests make a locale from
  locales
  # sanitizers and fuzzing; static analysis
  clang libclang-rt-14-dev clang-tidy-14
  # the Python module: CPython's headers, numpy, pandas, pytest, Dask, the
  # offline wheel build and a venv to install it in
  python3-dev python3-numpy python3-pandas python3-pytest python3-dask python3-distributed
  python3-build python3-setuptools python3-wheel python3-venv
  # pandas' own tests of to_datetime, run against the module: their conftest
  # imports hypothesis
  python3-hypothesis
  # the type stubs, checked by mypy
  mypy
  # benchmarks and their peers (the Python module's: ciso8601, dateutil,
  # arrow, pendulum)
  python3-ciso8601 python3-dateutil python3-arrow python3-pendulum
  libbenchmark-dev libabsl-dev libhowardhinnant-date-dev valgrind gnuplot-nox
  # parse-date's compressed inputs (gzip, xz, zstd, bzip2), and zstd's tool,
  # which makes the tests' zstd files
  zlib1g-dev liblzma-dev libzstd-dev libbz2-dev zstd
  # the Windows DLLs: MinGW-w64 cross compilers; clang in cl mode with lld
  # and the LLVM tools, on Wine's C runtime and Windows headers, for the
  # MSVC-ABI DLL; checks, and wine to run the tests
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 clang-14 clang-tools-14 lld-14 llvm-14
  libwine-dev python3-pefile wine64 wine
  # the x86 Windows tests: 32-bit wine, run under qemu-i386 where the kernel
  # has no 32-bit support (scripts/wine32.sh)
  wine32:i386
  # packages: Debian's tools for building and checking them; the ABI check
  dpkg-dev lintian file abigail-tools
  # the 32-bit x86 Linux suite, run under qemu-i386 where the kernel has no
  # 32-bit support
  g++-multilib qemu-user
  # the suite on other processors: clang --target with Debian's cross
  # libraries (the GNU cross compilers would remove g++-multilib), run under
  # qemu-user
  libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross binutils-aarch64-linux-gnu
  libstdc++-12-dev-armhf-cross libgcc-12-dev-armhf-cross binutils-arm-linux-gnueabihf
  libstdc++-12-dev-s390x-cross libgcc-12-dev-s390x-cross binutils-s390x-linux-gnu
  libstdc++-12-dev-ppc64el-cross libgcc-12-dev-ppc64el-cross binutils-powerpc64le-linux-gnu
)

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"
