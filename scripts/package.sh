#!/usr/bin/env bash
# Makes the distributable packages in build/packages and checks them:
#   - the Debian packages libkorvane-module-date0, libkorvane-module-date-dev,
#     parse-date and python3-korvane-date, checked by lintian (no errors
#     allowed), then unpacked with dpkg-deb -x and used by a find_package
#     consumer, a pkg-config one, a run of parse-date and Debian's python3;
#   - the Debian packages libkorvane-timestamps0 and libkorvane-timestamps-dev,
#     checked by lintian, unpacked and used by C99, C++17 and C++20 programs
#     through find_package and pkg-config;
#   - the source tarball, fetched and built by a FetchContent consumer;
#   - a zip of the Windows DLLs (MSVC ABI and MinGW, x64 and x86), each with
#     its import library, header, CMake package and licence, and beside them
#     korvane-timestamps.dll (one C-ABI build for both) with an import library
#     for each toolchain and its headers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt)
out=build/packages
rm -rf "$out" build/package/packages
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian packages: installed under /usr, so the library lands in the
# multiarch directory.
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVANE_DATE_DEBIAN_PACKAGES=ON -DKORVANE_DATE_BUILD_TESTS=OFF \
  -DKORVANE_DATE_BUILD_TOOLS=ON -DKORVANE_DATE_BUILD_CONSOLE_STUB=OFF \
  -DKORVANE_DATE_BUILD_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build build/package >/dev/null
(cd build/package && cpack -G DEB && cpack --config CPackTimestampsConfig.cmake -G DEB &&
  cpack --config CPackSourceConfig.cmake) >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
cp build/package/packages/*.deb build/package/packages/*.tar.gz "$out/"
runtime=$out/libkorvane-module-date0_${version}_$(dpkg --print-architecture).deb
dev=$out/libkorvane-module-date-dev_${version}_$(dpkg --print-architecture).deb
tool=$out/parse-date_${version}_$(dpkg --print-architecture).deb
python=$out/python3-korvane-date_${version}_$(dpkg --print-architecture).deb

echo "lintian (errors fail the run; warnings are listed):"
lintian --fail-on error "$runtime" "$dev" "$tool" "$python" 2>/dev/null
for deb in "$runtime" "$dev" "$tool" "$python"; do
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
    { echo "$deb: version is not $version" >&2; exit 1; }
done
grep -q 'Depends:.*libc6' <(dpkg-deb -f "$runtime") ||
  { echo "$runtime: no Depends computed by dpkg-shlibdeps" >&2; exit 1; }
depends=$(dpkg-deb -f "$tool" Depends)
grep -q "libkorvane-module-date0 (= $version)" <<<"$depends" && grep -q libstdc++6 <<<"$depends" ||
  { echo "$tool: Depends is \"$depends\"" >&2; exit 1; }

depends=$(dpkg-deb -f "$python" Depends)
grep -q libabsl <<<"$depends" && grep -q python3-numpy <<<"$depends" && grep -q 'python3 (<<' <<<"$depends" ||
  { echo "$python: Depends is \"$depends\"" >&2; exit 1; }

dpkg-deb -x "$runtime" "$work/root"
dpkg-deb -x "$dev" "$work/root"
libdir=$work/root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S tests/consumers/find-package -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/root/usr" -DEXPECTED_VERSION="$version" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH=$libdir "$work/consumer/consumer"
[[ $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --modversion korvane-module-date) == "$version" ]] ||
  { echo "the .pc file's version is not $version" >&2; exit 1; }
dpkg-deb -x "$tool" "$work/root"
[[ $(LD_LIBRARY_PATH=$libdir "$work/root/usr/bin/parse-date" --epoch '%Y-%j' 2021-066) == 1615075200 ]] ||
  { echo "the packaged parse-date does not run" >&2; exit 1; }
[[ -f $work/root/usr/share/man/man1/parse-date.1.gz ]] ||
  { echo "the parse-date package has no manual page" >&2; exit 1; }
dpkg-deb -x "$python" "$work/root"
PYTHONPATH=$work/root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - \
  "$work/root" "$version" <<'PY'
import datetime
import sys
import korvane_date
assert korvane_date.__file__.startswith(sys.argv[1]), korvane_date.__file__
assert korvane_date.__version__ == sys.argv[2]
assert korvane_date.strptime("2021-03-07T14:05:09Z", "%FT%T%z") == \
    datetime.datetime(2021, 3, 7, 14, 5, 9, tzinfo=datetime.timezone.utc)
times = korvane_date.to_datetime(["2021-03-07 14:05:09"], "%Y-%m-%d %H:%M:%S", tz="Europe/Paris")
assert str(times.tz) == "Europe/Paris"
PY
echo "Debian packages: unpacked and used through find_package, pkg-config, parse-date and python3"

# ---- korvane-timestamps' Debian packages -------------------------------------
ts_version=$(sed -n 's/^set(KORVANE_TS_VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
ts_runtime=$out/libkorvane-timestamps0_${ts_version}_$(dpkg --print-architecture).deb
ts_dev=$out/libkorvane-timestamps-dev_${ts_version}_$(dpkg --print-architecture).deb
lintian --fail-on error "$ts_runtime" "$ts_dev" 2>/dev/null
for deb in "$ts_runtime" "$ts_dev"; do
  [[ $(dpkg-deb -f "$deb" Version) == "$ts_version" ]] ||
    { echo "$deb: version is not $ts_version" >&2; exit 1; }
done
# dpkg-shlibdeps names absl's shared libraries, which the shared object links.
depends=$(dpkg-deb -f "$ts_runtime" Depends)
grep -q libabsl <<<"$depends" && grep -q libc6 <<<"$depends" && grep -q libstdc++6 <<<"$depends" ||
  { echo "$ts_runtime: Depends is \"$depends\"" >&2; exit 1; }
grep -qx "libkorvane-timestamps 0 libkorvane-timestamps0 (>= $ts_version)" \
  <(dpkg-deb -I "$ts_runtime" shlibs) || { echo "$ts_runtime: no shlibs file" >&2; exit 1; }
grep -q "libkorvane-timestamps0 (= $ts_version)" <(dpkg-deb -f "$ts_dev" Depends) ||
  { echo "$ts_dev: does not depend on its run-time package" >&2; exit 1; }
dpkg-deb -x "$ts_runtime" "$work/ts-root"
dpkg-deb -x "$ts_dev" "$work/ts-root"
tests/packaging/consumers.sh "$work/ts-root/usr" tests/consumers c++ korvane-timestamps cc
echo "korvane-timestamps' Debian packages: unpacked and used through find_package and pkg-config"
# ---- end of korvane-timestamps -----------------------------------------------

listing=$(tar -tzf "$out/korvane-module-date-$version.tar.gz")
for file in LICENSE CMakeLists.txt date-parser/src/date_parser.cpp; do
  grep -qx "korvane-module-date-$version/$file" <<<"$listing" ||
    { echo "the source tarball lacks $file" >&2; exit 1; }
done
if grep -q -e '/build/' -e '/\.git/' <<<"$listing"; then
  echo "the source tarball holds build or git files" >&2
  exit 1
fi
# Fetched by a C++11 project with FetchContent, the tarball builds and works.
tests/packaging/embedded.sh "file://$root/$out/korvane-module-date-$version.tar.gz" \
  "$root/tests/consumers" c++ FetchContent unset

# The Windows zip, from the four cross builds (built here if they are not).
zip_root=$work/korvane-module-date-$version-windows
for build in msvc-x64 msvc-x86 x64 x86; do
  preset=windows-$build
  [[ -d build/$preset ]] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
  folder=${build/#x/mingw-x}
  cmake --install "build/$preset" --prefix "$zip_root/$folder" >/dev/null
done
# korvane-timestamps.dll exports C functions alone, and no C runtime object
# crosses them: the MinGW-w64 build's DLL serves MSVC programs too, beside the
# import library the MSVC-ABI build makes for it.
for machine in x64 x86; do
  cp "$zip_root/mingw-$machine/bin/korvane-timestamps.dll" "$zip_root/msvc-$machine/bin/"
  # and the tz database it reads, beside it
  cp -r "$zip_root/mingw-$machine/bin/zoneinfo" "$zip_root/msvc-$machine/bin/"
done
for folder in msvc-x64 msvc-x86 mingw-x64 mingw-x86; do
  if [[ $folder == msvc-* ]]; then
    import_libraries="korvane-module-date.lib korvane-timestamps.lib"
  else
    import_libraries="libkorvane-module-date.dll.a libkorvane-timestamps.dll.a"
  fi
  for file in bin/korvane-module-date.dll bin/korvane-timestamps.dll bin/zoneinfo/Europe/Paris \
      include/korvane/date_parser.h include/korvane/timestamps.h \
      include/korvane/timestamps.hpp include/korvane/timestamp_directives.h; do
    [[ -f $zip_root/$folder/$file ]] || { echo "the Windows zip lacks $folder/$file" >&2; exit 1; }
  done
  for file in $import_libraries; do
    [[ -f $zip_root/$folder/lib/$file ]] ||
      { echo "the Windows zip lacks $folder/lib/$file" >&2; exit 1; }
  done
done
ts_version=$(sed -n 's/^set(KORVANE_TS_VERSION \([0-9.]*\))$/\1/p' CMakeLists.txt)
cp LICENSE "$zip_root/"
cat >"$zip_root/README.txt" <<TEXT
korvane-module-date $version for Windows

msvc-x64, msvc-x86    for programs built with MSVC or clang-cl (Microsoft C++ names;
                      korvane-module-date.dll imports only ucrtbase.dll)
mingw-x64, mingw-x86  for programs built with MinGW-w64 (GNU C++ names), with
                      parse-date.exe and console-stub.exe

Each folder: bin/korvane-module-date.dll, the import library in lib/, the header in
include/korvane/, and a CMake package in lib/cmake/ (find_package(korvane-module-date)).

korvane-timestamps $ts_version: include/korvane/timestamps.h (C), timestamps.hpp (C++ over it)
  bin/korvane-timestamps.dll         the same DLL in every folder of a machine: its exports
                                     are C functions (korvane_ts_*, undecorated on x86 too),
                                     built with MinGW-w64, its C++ runtime linked in; it
                                     imports only KERNEL32.dll and msvcrt.dll
  lib/korvane-timestamps.lib         its import library for MSVC and clang-cl (msvc-*)
  lib/libkorvane-timestamps.dll.a    its import library for MinGW-w64 (mingw-*)

Zones on Windows: the compiled tz files of TZDIR, or else of bin/zoneinfo beside the DLL
(Debian's tzdata, in every folder). Without either, UTC and fixed offsets only:
korvane_ts_zone_load takes "UTC" and an offset as %z writes it ("+05:30", "-0800"),
korvane_ts_zone_fixed any offset under a day, and korvane_ts_has_tz_database() returns 0;
a tz database name ("Europe/Paris", "America/New_York") fails with KORVANE_TS_UNKNOWN_ZONE,
and in a text, %z reads every offset, and %Z reads Z, UTC and GMT alone.

parse-date.exe (mingw-x64/bin, mingw-x86/bin), the log tool, as on Linux but for this:
gzip, xz, zstd and bzip2 input is read (their decoders linked in, as parse-date --help
says); zones come from TZDIR or bin/zoneinfo; --follow looks at its files every 200 ms and tells
them apart by volume serial number and file index; -i swaps the new file in with
ReplaceFile; input and output are bytes as they are (binary mode: \r\n stays \r\n).
TEXT
(cd "$work" && cmake -E tar cf "$root/$out/korvane-module-date-$version-windows.zip" --format=zip \
  "korvane-module-date-$version-windows")
ls -l "$out"
