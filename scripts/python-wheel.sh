#!/usr/bin/env bash
# The Python wheel as a user gets it: built offline from this tree with
# Debian's python3 (python3 -m build --no-isolation --wheel), installed into a
# fresh venv that sees the system's numpy and pandas, and imported and used
# there from another folder. Leaves the wheel in build/wheel.
# usage: scripts/python-wheel.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=/usr/bin/python3
cd "$root"
# What the build lacks, named by Debian's package, before a build that would
# only say "No module named build".
scripts/python-build-needs.sh "$python"
rm -rf build/wheel
"$python" -m build --no-isolation --wheel python --outdir build/wheel >build/wheel.log 2>&1 ||
  { cat build/wheel.log; exit 1; }
wheel=$(ls build/wheel/korvane_date-*.whl)
# The licence travels with the wheel.
"$python" -c 'import sys, zipfile; names = zipfile.ZipFile(sys.argv[1]).namelist(); assert any(n.endswith("LICENSE") for n in names), names' "$wheel"
venv=$(mktemp -d)
trap 'rm -rf "$venv"' EXIT
# A python3 that lacks what the build needs is told which package to install
# and which python3 to build with.
"$python" -m venv --without-pip "$venv/bare"
if needs=$(scripts/python-build-needs.sh "$venv/bare/bin/python3"); then
  echo "python-build-needs.sh found nothing missing in a bare venv" >&2
  exit 1
fi
grep -q "lacks the module build (python3 -m build), which Debian's python3-build gives /usr/bin/python3: build with /usr/bin/python3" <<<"$needs" ||
  { echo "python-build-needs.sh said: $needs" >&2; exit 1; }
rm -rf "$venv/bare"
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --no-index --no-deps "$wheel"
cd "$venv"
KORVANE_VENV=$venv "$venv/bin/python" - <<'PY'
import datetime
import os
import korvane_date
import numpy
import pandas

assert korvane_date.__file__.startswith(os.environ["KORVANE_VENV"]), korvane_date.__file__
assert korvane_date.strptime("2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S") == \
    datetime.datetime(2021, 3, 7, 14, 5, 9)
series = korvane_date.to_datetime(pandas.Series(["07/Mar/2021:14:05:09"]), "%d/%b/%Y:%H:%M:%S")
assert series[0] == pandas.Timestamp("2021-03-07 14:05:09")
paris = korvane_date.to_datetime(["2021-03-07T14:05:09+01:00"], "%Y-%m-%dT%H:%M:%S%z",
                                 tz="Europe/Paris")
assert paris[0] == pandas.Timestamp("2021-03-07 14:05:09+01:00")
print("the wheel installs in a fresh venv and works:", korvane_date.__file__)
PY
