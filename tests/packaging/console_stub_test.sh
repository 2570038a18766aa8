#!/usr/bin/env bash
# console-stub must exit 0 and print nothing, whatever it is given.
set -uo pipefail
stub=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT

check() {
  local what=$1 status=$2
  if [[ $status -ne 0 ]]; then echo "$what: status $status" >&2; exit 1; fi
  if [[ -s $out ]]; then echo "$what: printed something" >&2; exit 1; fi
}

"$stub" >"$out" 2>&1 </dev/null; check "no arguments" $?
"$stub" $(seq 1 2000) --help -x '' 'two words' >"$out" 2>&1 </dev/null; check "many arguments" $?
"$stub" >"$out" 2>&1 <&-; check "standard input closed" $?
input=$(mktemp)
yes | head -c 100000 >"$input" || true
"$stub" >"$out" 2>&1 <"$input"; check "unread standard input" $?
rm -f "$input"
echo "console-stub: silent, status 0"
