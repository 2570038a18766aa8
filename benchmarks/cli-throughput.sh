#!/usr/bin/env bash
# parse-date against GNU date on the same million timestamps, side by side:
# both turn "%Y-%m-%d %H:%M:%S" lines into ISO 8601. Then the log modes on
# the same timestamps after a 30-byte prefix and before a message:
# --search --rewrite, and --search alone. Then --search with a FORMAT that
# starts with a blank over lines that are a mebibyte of blanks, which must
# take linear time. Prints each one's best wall time of three runs and the
# ratios. Last, the tool's own directives and zones on a month of a log's
# timestamps, one every 2.6 seconds, across a change to summer time: ISO 8601
# with a fraction and an offset (%f, %z), and local times of Paris placed
# with --zone, each against the plain run over the same timestamps.
# usage: benchmarks/cli-throughput.sh [LINES]   (builds the release preset first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lines=${1:-1000000}
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target parse-date >/dev/null
tool=$root/build/release/tools/parse-date/parse-date

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$lines" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "%04d-%02d-%02d %02d:%02d:%02d\n", 1970 + i % 60, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60
}' >"$work/input"

best() { # INPUT command... : best of three wall times in seconds, INPUT on stdin
  local input=$1 best=""
  shift
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" <"$input" >"$work/out"
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [[ -z $best ]] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

ours=$(best "$work/input" "$tool" '%Y-%m-%d %H:%M:%S')
"$tool" '%Y-%m-%d %H:%M:%S' <"$work/input" >"$work/ours.txt"
theirs=$(TZ=UTC best /dev/null date -f "$work/input" +%FT%T)
TZ=UTC date -f "$work/input" +%FT%T >"$work/theirs.txt"
cmp -s "$work/ours.txt" "$work/theirs.txt" || { echo "cli-throughput.sh: outputs differ" >&2; exit 1; }

# The log lines: a prefix with digits and letters that can start no match
# of FORMAT but are tried, the timestamp, then a message.
awk '{ printf "web-7 app[%05d] worker=3 pid=42: %s GET /index.html 200\n", NR % 100000, $0 }' \
  "$work/input" >"$work/log"
rewrite=$(best "$work/log" "$tool" --search --rewrite '%Y-%m-%d %H:%M:%S')
"$tool" --search --rewrite '%Y-%m-%d %H:%M:%S' <"$work/log" >"$work/rewritten.txt"
awk '{ printf "web-7 app[%05d] worker=3 pid=42: %s GET /index.html 200\n", NR % 100000, $0 }' \
  "$work/ours.txt" | cmp -s - "$work/rewritten.txt" ||
  { echo "cli-throughput.sh: --rewrite output is not the log with ISO timestamps" >&2; exit 1; }
search=$(best "$work/log" "$tool" --search --rest=ignore '%Y-%m-%d %H:%M:%S')

awk 'BEGIN { for (i = 0; i < 16; i++) { for (j = 0; j < 1048576; j += 64) printf "%64s", ""; print "x" } }' \
  >"$work/blanks"
# No line holds a year: each is reported, which says nothing here.
blanks=$(best "$work/blanks" sh -c '"$0" "$@" 2>/dev/null' "$tool" --search --max-line=2M ' %Y')

python3 - "$lines" "$work" <<'PY'
import datetime, sys
n, work = int(sys.argv[1]), sys.argv[2]
start = datetime.datetime(2021, 3, 15)
with open(work + "/local", "w") as local, open(work + "/offsets", "w") as offsets:
    for i in range(n):
        t = start + datetime.timedelta(microseconds=2_600_000 * i)
        local.write(t.strftime("%Y-%m-%d %H:%M:%S\n"))
        offsets.write(t.strftime("%Y-%m-%dT%H:%M:%S.%f+01:00\n"))
PY
local=$(best "$work/local" "$tool" '%Y-%m-%d %H:%M:%S')
offsets=$(best "$work/offsets" "$tool" '%FT%T.%f%z')
zoned=$(best "$work/local" "$tool" --zone=Europe/Paris --ambiguous=later '%Y-%m-%d %H:%M:%S')

printf '%-44s %8s s\n' "parse-date ($lines lines)" "$ours" "GNU date -f (TZ=UTC)" "$theirs" \
  "parse-date --search --rewrite (prefixed log)" "$rewrite" \
  "parse-date --search (prefixed log)" "$search" \
  "parse-date --search ' %Y' (16 MiB of blanks)" "$blanks" \
  "parse-date, a month of local times" "$local" \
  "parse-date '%FT%T.%f%z', the same times" "$offsets" \
  "parse-date --zone=Europe/Paris, the same" "$zoned"
awk -v a="$ours" -v b="$theirs" -v r="$rewrite" -v s="$search" 'BEGIN {
  printf "parse-date is %.1fx faster than date -f\n", b / a
  printf "--search --rewrite takes %.2fx the time of plain, --search %.2fx\n", r / a, s / a
}'
awk -v l="$local" -v o="$offsets" -v z="$zoned" 'BEGIN {
  printf "%%f and %%z take %.2fx the time of the plain run, --zone %.2fx\n", o / l, z / l
}'
