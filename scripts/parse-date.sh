#!/usr/bin/env bash
# Builds parse-date (installing what the build needs) and runs it with the
# given arguments: scripts/parse-date.sh FORMAT [INPUT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
need=()
for p in cmake ninja-build g++; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
cmake -S "$root" -B "$root/build/tool" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVANE_DATE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/tool" --target parse-date >/dev/null
exec "$root/build/tool/tools/parse-date/parse-date" "$@"
