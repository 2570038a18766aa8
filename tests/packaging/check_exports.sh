#!/usr/bin/env bash
# A shared library must export its entry points and nothing else, and depend
# only on the language's runtime libraries (and, for korvane-timestamps,
# absl's time zones).
# usage: check_exports.sh LIBRARY              korvane-module-date: its three C++ exports
#        check_exports.sh LIBRARY C_HEADER     korvane-timestamps: the functions the
#                                              header declares with KORVANE_TS_API
set -euo pipefail
library=$1
header=${2:-}

if [[ -z $header ]]; then
  expected_soname=libkorvane-module-date.so.0
  expected=$(printf '%s\n' \
    'DateParser::CDateParser::operator=(DateParser::CDateParser const&)' \
    'DateParser::CDateParser::strpTime(char const*, char const*, tm*)' \
    'DateParser::windowsStrptime(char const*, char const*, tm*)' | sort)
  allowed_dependency() {
    case $1 in libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.*) ;; *) return 1 ;; esac
  }
else
  expected_soname=libkorvane-timestamps.so.0
  expected=$(sed -n 's/^KORVANE_TS_API.*[ *]\(korvane_ts_[a-z0-9_]*\)(.*/\1/p' "$header" | sort)
  [[ -n $expected ]] || { echo "no KORVANE_TS_API function in $header" >&2; exit 1; }
  # The dynamic loader gives its per-thread buffers (__tls_get_addr).
  allowed_dependency() {
    case $1 in
      libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.* | libabsl_*.so.* | ld-linux*.so.*) ;;
      *) return 1 ;;
    esac
  }
  # C functions alone: no data, no weak C++ instantiation; besides them
  # only the names of the library's symbol versions (KORVANE_TS_0).
  others=$(nm -D --defined-only "$library" | awk '$2 != "T" && !($2 == "A" && $3 ~ /^KORVANE_TS_[0-9]+$/)')
  if [[ -n $others ]]; then
    printf 'exports that are not functions:\n%s\n' "$others" >&2
    exit 1
  fi
fi

if [[ -z $header ]]; then
  exports=$(nm -D --defined-only "$library" | awk '{print $3}' | c++filt | sort)
else
  # Names without their symbol version (korvane_ts_parse@@KORVANE_TS_0).
  exports=$(nm -D --defined-only "$library" | awk '$2 != "A" {sub(/@.*/, "", $3); print $3}' | sort)
fi
if [[ "$exports" != "$expected" ]]; then
  printf 'unexpected export list:\n%s\n' "$(diff <(echo "$expected") <(echo "$exports") || true)" >&2
  exit 1
fi

readelf -d "$library" | awk '/NEEDED/ {gsub(/[\[\]]/, "", $5); print $5}' | while read -r needed; do
  allowed_dependency "$needed" || { echo "unexpected dependency: $needed" >&2; exit 1; }
done

soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ "$soname" == "$expected_soname" ]] || { echo "unexpected SONAME: $soname" >&2; exit 1; }
echo "exports, dependencies and SONAME as expected"
