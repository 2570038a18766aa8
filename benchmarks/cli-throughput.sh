#!/usr/bin/env bash
# parse-date against GNU date on the same million timestamps, side by side:
# both turn "%Y-%m-%d %H:%M:%S" lines into ISO 8601, then into epoch seconds,
# into day/month/year (--output), and in and into Paris time. Then the log modes on
# the same timestamps after a 30-byte prefix and before a message:
# --search --rewrite, and --search alone. Then --search with a FORMAT that
# starts with a blank over lines that are a mebibyte of blanks, which must
# take linear time, and over runs of 5000 digits before each timestamp with
# %s among the FORMATs, and --detect on a 10 MB line of digits. Prints each one's best wall time of three runs and the
# ratios. Last, the tool's own directives and zones on a month of a log's
# timestamps, one every 2.6 seconds, across a change to summer time: ISO 8601
# with a fraction and an offset (%f, %z), and local times of Paris placed
# with --zone, each against the plain run over the same timestamps. Then a
# folder of logs: --merge of four files of a quarter of the lines each
# (ISO 8601 with milliseconds and Z, interleaved in time) against sort -s -m
# on the same files, byte-identical, and its peak memory there, on files
# ten times as long and over the same lines in 64 files; a gzip file read directly against zcat piped into
# parse-date; and -F auto against the same run with the FORMAT given. Last,
# --follow over four files written 10,000 lines a second each: its CPU time.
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

best() { # INPUT command... : best of five wall times in seconds, INPUT on stdin
  local input=$1 best=""
  shift
  for _ in 1 2 3 4 5; do
    local start end t
    start=$(date +%s.%N)
    "$@" <"$input" >"$work/out"
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [[ -z $best ]] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

# Two runs of the tool that differ by a few milliseconds, in turns, so that
# a slow spell of a shared machine falls on both: the best of seven of each
# into $first_best and $second_best. The arguments name arrays of the tool's
# arguments.
tool_in_turns() {
  local -n first_args=$1 second_args=$2
  local _ a b
  first_best=99 second_best=99
  for _ in 1 2 3 4 5 6 7; do
    a=$(best /dev/null "$tool" "${first_args[@]}")
    b=$(best /dev/null "$tool" "${second_args[@]}")
    first_best=$(awk -v t="$a" -v b="$first_best" 'BEGIN { print (t < b) ? t : b }')
    second_best=$(awk -v t="$b" -v b="$second_best" 'BEGIN { print (t < b) ? t : b }')
  done
}

ours=$(best "$work/input" "$tool" '%Y-%m-%d %H:%M:%S')
"$tool" '%Y-%m-%d %H:%M:%S' <"$work/input" >"$work/ours.txt"
theirs=$(TZ=UTC best /dev/null date -f "$work/input" +%FT%T)
TZ=UTC date -f "$work/input" +%FT%T >"$work/theirs.txt"
cmp -s "$work/ours.txt" "$work/theirs.txt" || { echo "cli-throughput.sh: outputs differ" >&2; exit 1; }

# The other outputs over the same lines, each against date -f printing the
# same: --epoch and --output byte for byte, and the zones against date in
# that zone (ISO 8601 with an offset there, date's own format here).
epoch=$(best "$work/input" "$tool" --epoch '%Y-%m-%d %H:%M:%S')
cp "$work/out" "$work/ours-other.txt"
theirs_epoch=$(best /dev/null date -u -f "$work/input" +%s)
cmp -s "$work/ours-other.txt" "$work/out" || { echo "cli-throughput.sh: --epoch differs" >&2; exit 1; }
day_first='%d/%m/%Y %H:%M:%S'
output=$(best "$work/input" "$tool" --output="$day_first" '%Y-%m-%d %H:%M:%S')
cp "$work/out" "$work/ours-other.txt"
theirs_output=$(TZ=UTC best /dev/null date -f "$work/input" "+$day_first")
cmp -s "$work/ours-other.txt" "$work/out" || { echo "cli-throughput.sh: --output differs" >&2; exit 1; }
in_paris=$(best "$work/input" "$tool" --zone=Europe/Paris --ambiguous=later '%Y-%m-%d %H:%M:%S')
to_paris=$(best "$work/input" "$tool" --to-zone=Europe/Paris '%Y-%m-%d %H:%M:%S')
theirs_paris=$(TZ=Europe/Paris best /dev/null date -f "$work/input")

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
# Runs of digits before each timestamp, searched for with %s among the
# FORMATs and by the line detector: linear in the run, not quadratic.
awk 'BEGIN { d = sprintf("%5000s", ""); gsub(/ /, "7", d)
  for (i = 0; i < 1000; i++) printf "id=%s at 2021-03-07 14:05:09\n", d }' >"$work/digits"
digits_iso=$(best "$work/digits" "$tool" --search '%Y-%m-%d %H:%M:%S')
digits_both=$(best "$work/digits" "$tool" --search -F %s -F '%Y-%m-%d %H:%M:%S')
{ head -c 10000000 /dev/zero | tr '\0' 1; echo; } >"$work/digit-line"
digits_detect=$(best "$work/digit-line" sh -c '"$0" "$@" >/dev/null 2>&1 || true' "$tool" --detect)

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

# Four logs of a service's replicas, one every 2.6 s across them.
python3 - "$lines" "$work" <<'PY'
import datetime, sys
n, work = int(sys.argv[1]), sys.argv[2]
start = datetime.datetime(2021, 3, 15)
logs = [open("%s/replica%d.log" % (work, k), "w") for k in range(4)]
for i in range(n):
    t = start + datetime.timedelta(microseconds=2_600_000 * i)
    logs[i % 4].write(t.strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z web-%d GET /index.html 200\n" % (i % 4))
for log in logs:
    log.close()
PY
replicas=("$work"/replica0.log "$work"/replica1.log "$work"/replica2.log "$work"/replica3.log)
merge_args=(--merge --no-filename '%Y-%m-%dT%H:%M:%S.%f%z')
for f in "${replicas[@]}"; do merge_args+=(-f "$f"); done
# In turns, as below, so that a slow spell of a shared machine falls on both.
merged="" sorted=""
for _ in 1 2 3 4 5 6 7; do
  m=$(best /dev/null "$tool" "${merge_args[@]}")
  s=$(LC_ALL=C best /dev/null sort -s -m "${replicas[@]}")
  merged=$(awk -v t="$m" -v b="${merged:-99}" 'BEGIN { print (t < b) ? t : b }')
  sorted=$(awk -v t="$s" -v b="${sorted:-99}" 'BEGIN { print (t < b) ? t : b }')
done
"$tool" "${merge_args[@]}" >"$work/merged.txt"
LC_ALL=C sort -s -m "${replicas[@]}" | cmp -s - "$work/merged.txt" ||
  { echo "cli-throughput.sh: --merge and sort -m differ" >&2; exit 1; }
peak_kib() { /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null && cat "$work/peak"; }
merge_kib=$(peak_kib "$tool" "${merge_args[@]}")
long_args=(--merge --no-filename '%Y-%m-%dT%H:%M:%S.%f%z')
for k in 0 1 2 3; do
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "${replicas[k]}"; done >"$work/long$k.log"
  long_args+=(-f "$work/long$k.log")
done
long_kib=$(peak_kib "$tool" "${long_args[@]}")
rm -f "$work"/long?.log
# The same lines dealt out over 64 files.
mkdir "$work/sixty-four"
cat "${replicas[@]}" | awk -v d="$work/sixty-four" '{ print > (d "/" (NR % 64) ".log") }'
wide_args=(--merge --no-filename '%Y-%m-%dT%H:%M:%S.%f%z')
for f in "$work"/sixty-four/*.log; do wide_args+=(-f "$f"); done
wide_kib=$(peak_kib "$tool" "${wide_args[@]}")
wide_auto_args=(--merge --no-filename -F auto)
for f in "$work"/sixty-four/*.log; do wide_auto_args+=(-f "$f"); done
tool_in_turns wide_args wide_auto_args
wide_given=$first_best wide_auto=$second_best
rm -rf "$work/sixty-four"
gzip -c "$work/local" >"$work/local.gz"
gzipped=$(best /dev/null "$tool" '%Y-%m-%d %H:%M:%S' -f "$work/local.gz")
zcat_pipe=$(best "$work/local.gz" sh -c 'zcat | "$0" "$@"' "$tool" '%Y-%m-%d %H:%M:%S')
xz -c "$work/local" >"$work/local.xz"
xzipped=$(best /dev/null "$tool" '%Y-%m-%d %H:%M:%S' -f "$work/local.xz")
xzcat_pipe=$(best "$work/local.xz" sh -c 'xzcat | "$0" "$@"' "$tool" '%Y-%m-%d %H:%M:%S')
zstd -q -c "$work/local" >"$work/local.zst"
zstded=$(best /dev/null "$tool" '%Y-%m-%d %H:%M:%S' -f "$work/local.zst")
zstdcat_pipe=$(best "$work/local.zst" sh -c 'zstdcat | "$0" "$@"' "$tool" '%Y-%m-%d %H:%M:%S')
# One record of three million continuation lines, merged with another log:
# its lines go out as they are read, never held.
{
  echo "2021-03-15T00:00:00.000Z start of a long record"
  awk 'BEGIN { for (i = 0; i < 3000000; i++) printf "    at frame %d of a long stack trace\n", i }'
} >"$work/record.log"
record_kib=$(peak_kib "$tool" --merge --no-filename '%Y-%m-%dT%H:%M:%S.%f%z' -f "$work/record.log" \
  -f "${replicas[0]}")
rm -f "$work/record.log"
auto_args=(--merge --no-filename -F auto)
for f in "${replicas[@]}"; do auto_args+=(-f "$f"); done
tool_in_turns merge_args auto_args
given=$first_best auto=$second_best
"$tool" "${auto_args[@]}" | cmp -s - "$work/merged.txt" ||
  { echo "cli-throughput.sh: -F auto merged otherwise" >&2; exit 1; }

# --follow over four files, each written 10,000 lines a second for ten
# seconds by one writer (100 lines every 10 ms): the CPU time parse-date
# spent, and that it printed every line.
follow_dir=$work/follow
mkdir "$follow_dir"
for i in 0 1 2 3; do : >"$follow_dir/r$i.log"; done
"$tool" --follow '%Y-%m-%dT%H:%M:%S.%f%z' -f "$follow_dir/r0.log" -f "$follow_dir/r1.log" \
  -f "$follow_dir/r2.log" -f "$follow_dir/r3.log" >"$follow_dir/out" &
follower=$!
sleep 0.5
python3 - "$follow_dir" <<'PY'
import sys, time
files = [open("%s/r%d.log" % (sys.argv[1], i), "a") for i in range(4)]
start, n = time.monotonic(), 0
for tick in range(1000):
    for i, f in enumerate(files):
        f.write("".join("2021-03-15T%02d:%02d:%02d.%03dZ replica-%d request %d served\n"
                        % (k // 3600000 % 24, k // 60000 % 60, k // 1000 % 60, k % 1000, i, k)
                        for k in range(n, n + 100)))
        f.flush()
    n += 100
    time.sleep(max(0, start + (tick + 1) / 100 - time.monotonic()))
PY
sleep 2
read -r -a follow_stat </proc/$follower/stat
follow_cpu=$(awk -v t=$((follow_stat[13] + follow_stat[14])) -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.2f", t / hz }')
kill -TERM "$follower"
wait "$follower"
followed_lines=$(wc -l <"$follow_dir/out")
[[ $followed_lines -eq 400000 ]] ||
  { echo "cli-throughput.sh: --follow printed $followed_lines of 400000 lines" >&2; exit 1; }

printf '%-44s %8s s\n' "parse-date ($lines lines)" "$ours" "GNU date -f (TZ=UTC)" "$theirs" \
  "parse-date --epoch" "$epoch" "GNU date -u -f +%s" "$theirs_epoch" \
  "parse-date --output='$day_first'" "$output" "GNU date -f +'$day_first' (TZ=UTC)" "$theirs_output" \
  "parse-date --zone=Europe/Paris" "$in_paris" "parse-date --to-zone=Europe/Paris" "$to_paris" \
  "GNU date -f (TZ=Europe/Paris)" "$theirs_paris" \
  "parse-date --search --rewrite (prefixed log)" "$rewrite" \
  "parse-date --search (prefixed log)" "$search" \
  "parse-date --search ' %Y' (16 MiB of blanks)" "$blanks" \
  "parse-date --search ISO, 5000-digit runs" "$digits_iso" \
  "parse-date --search -F %s -F ISO, the same" "$digits_both" \
  "parse-date --detect, a 10 MB line of digits" "$digits_detect" \
  "parse-date, a month of local times" "$local" \
  "parse-date '%FT%T.%f%z', the same times" "$offsets" \
  "parse-date --zone=Europe/Paris, the same" "$zoned" \
  "parse-date --merge, four logs" "$merged" \
  "sort -s -m (LC_ALL=C), the same logs" "$sorted" \
  "parse-date -f FILE.gz (the month)" "$gzipped" \
  "zcat FILE.gz | parse-date" "$zcat_pipe" \
  "parse-date -f FILE.xz (the month)" "$xzipped" \
  "xzcat FILE.xz | parse-date" "$xzcat_pipe" \
  "parse-date -f FILE.zst (the month)" "$zstded" \
  "zstdcat FILE.zst | parse-date" "$zstdcat_pipe" \
  "parse-date --merge -F FORMAT, four logs" "$given" \
  "parse-date --merge -F auto, the same" "$auto" \
  "parse-date --merge -F FORMAT, 64 files" "$wide_given" \
  "parse-date --merge -F auto, the same" "$wide_auto"
awk -v a="$ours" -v b="$theirs" -v r="$rewrite" -v s="$search" 'BEGIN {
  printf "parse-date is %.1fx faster than date -f\n", b / a
  printf "--search --rewrite takes %.2fx the time of plain, --search %.2fx\n", r / a, s / a
}'
awk -v e="$epoch" -v te="$theirs_epoch" -v o="$output" -v to="$theirs_output" -v zi="$in_paris" \
  -v zt="$to_paris" -v tz="$theirs_paris" 'BEGIN {
  printf "against date -f: --epoch %.1fx, --output %.1fx, --zone %.1fx, --to-zone %.1fx\n", te / e, to / o, tz / zi, tz / zt
}'
awk -v l="$local" -v o="$offsets" -v z="$zoned" 'BEGIN {
  printf "%%f and %%z take %.2fx the time of the plain run, --zone %.2fx\n", o / l, z / l
}'
awk -v m="$merged" -v s="$sorted" -v g="$gzipped" -v z="$zcat_pipe" -v f="$given" -v a="$auto" \
  -v k="$merge_kib" -v l="$long_kib" -v w="$wide_kib" 'BEGIN {
  printf "--merge takes %.2fx the time of sort -s -m; peak memory %.1f MiB, %.1f MiB on files 10x as long, %.1f MiB over 64 files\n", m / s, k / 1024, l / 1024, w / 1024
  printf "a gzip file reads at %.2fx the speed of zcat | parse-date; -F auto takes %.2fx the time of -F FORMAT\n", z / g, a / f
}'
awk -v x="$xzipped" -v xp="$xzcat_pipe" -v z="$zstded" -v zp="$zstdcat_pipe" -v r="$record_kib" 'BEGIN {
  printf "an xz file reads at %.2fx the speed of xzcat | parse-date, a zstd file at %.2fx zstdcat'"'"'s\n", xp / x, zp / z
  printf "--merge over one record of 3,000,000 lines: peak memory %.1f MiB\n", r / 1024
}'
awk -v g="$wide_given" -v a="$wide_auto" 'BEGIN {
  printf "over 64 files -F auto takes %.2fx the time of -F FORMAT\n", a / g
}'
awk -v c="$follow_cpu" 'BEGIN {
  printf "--follow of four files, 10,000 lines a second each for 10 s: %.2f s of CPU, %.1f%% of one core\n", c, c * 10
}'
