#!/usr/bin/env bash
# Builds parse-date (installing what the build needs) and runs it with the
# given arguments: scripts/parse-date.sh FORMAT [INPUT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# absl's time zones and the tz database, for --zone and --to-zone.
"$root/scripts/install-missing.sh" cmake ninja-build g++ libabsl-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev tzdata
cmake -S "$root" -B "$root/build/tool" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVANE_DATE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/tool" --target parse-date >/dev/null
exec "$root/build/tool/tools/parse-date/parse-date" "$@"
