#!/usr/bin/env bash
# clang-tidy (the checks in .clang-tidy, every finding an error) over the
# library, the timestamp layer, parse-date, the Python module, the unit tests and the fuzz targets, with the flags of
# the dev build (configured here if need be).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset dev >/dev/null
mapfile -t files < <(git ls-files 'date-parser/src/*.cpp' 'tools/parse-date/*.cpp' 'tests/*.cpp' \
  'tests/packaging/*.cpp' 'tests/timestamps/*.cpp' 'timestamps/*.cpp' 'fuzz/*.cpp' 'python/src/*.cpp')
run-clang-tidy-14 -quiet -p build/dev "${files[@]}" >build/dev/clang-tidy.log 2>&1 || {
  sed -r 's/\x1b\[[0-9;]*m//g' build/dev/clang-tidy.log | grep -E -A3 '(warning|error):' >&2
  echo "clang-tidy: findings above (whole output in build/dev/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: ${#files[@]} files, no findings"
