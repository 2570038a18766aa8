#!/usr/bin/env bash
# The shared library must export the three entry points and nothing else, and
# depend only on the language's runtime libraries.
set -euo pipefail
library=$1

exports=$(nm -D --defined-only "$library" | awk '{print $3}' | c++filt | sort)
expected=$(printf '%s\n' \
  'DateParser::CDateParser::operator=(DateParser::CDateParser const&)' \
  'DateParser::CDateParser::strpTime(char const*, char const*, tm*)' \
  'DateParser::windowsStrptime(char const*, char const*, tm*)' | sort)
if [[ "$exports" != "$expected" ]]; then
  printf 'unexpected export list:\n%s\n' "$exports" >&2
  exit 1
fi

readelf -d "$library" | awk '/NEEDED/ {gsub(/[\[\]]/, "", $5); print $5}' | while read -r needed; do
  case "$needed" in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*) ;;
    *) echo "unexpected dependency: $needed" >&2; exit 1 ;;
  esac
done

soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ "$soname" == "libkorvane-module-date.so.0" ]] || { echo "unexpected SONAME: $soname" >&2; exit 1; }
echo "exports, dependencies and SONAME as expected"
