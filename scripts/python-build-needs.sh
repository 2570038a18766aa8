#!/usr/bin/env bash
# Says which of Debian's packages a python3 lacks to build the wheel of
# korvane_date and try it in a venv (scripts/python-wheel.sh, docs/python.md):
# a line for each, naming the package, and exit 1; nothing and exit 0 when
# all is there. A python3 other than Debian's (a pyenv one first on PATH)
# is told to leave the build to /usr/bin/python3, which the packages serve.
# Isolated (-I): the folder it runs in, such as this tree with its build/,
# holds no module it needs.
# usage: scripts/python-build-needs.sh [PYTHON]   (default /usr/bin/python3)
set -euo pipefail
python=${1:-/usr/bin/python3}
if ! command -v "$python" >/dev/null; then
  echo "$python: no such python3: install Debian's python3 (apt-get install python3)"
  exit 1
fi
"$python" -I - <<'PY'
import importlib.util
import os
import sys
import sysconfig

# (what the build imports or includes, Debian's package that brings it)
NEEDS = [
    ("the module build (python3 -m build)", lambda: importlib.util.find_spec("build"),
     "python3-build"),
    ("the module setuptools", lambda: importlib.util.find_spec("setuptools"), "python3-setuptools"),
    ("the module wheel", lambda: importlib.util.find_spec("wheel"), "python3-wheel"),
    ("CPython's headers (Python.h)",
     lambda: os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")),
     "python3-dev"),
    ("ensurepip, for a venv (python3 -m venv)", lambda: importlib.util.find_spec("ensurepip"),
     "python3-venv"),
    ("the module numpy", lambda: importlib.util.find_spec("numpy"), "python3-numpy"),
]
missing = [(what, package) for what, found, package in NEEDS if not found()]
# Debian's own python3, not a venv of it, which the packages do not reach.
debian = (os.path.realpath(sys.executable) == os.path.realpath("/usr/bin/python3")
          and sys.prefix == sys.base_prefix)
for what, package in missing:
    if debian:
        print("%s lacks %s: install Debian's %s (apt-get install %s)"
              % (sys.executable, what, package, package))
    else:
        print("%s lacks %s, which Debian's %s gives /usr/bin/python3: build with "
              "/usr/bin/python3 (apt-get install %s)" % (sys.executable, what, package, package))
sys.exit(1 if missing else 0)
PY
