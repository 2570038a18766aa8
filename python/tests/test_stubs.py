"""The type stubs, as a type checker reads them: mypy over calls the docs
allow, against a pandas reduced to the classes the stubs name (Debian has no
pandas stubs, and without them every pandas type is Any)."""
import os
import shutil
import subprocess
import sys

import pytest

PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PANDAS = """\
class Series: ...
class Index: ...
class DatetimeIndex(Index): ...
class Timestamp: ...
class DataFrame: ...
"""

# Each call the docs allow, and the type it gives.
CALLS = """\
import datetime
import numpy
import pandas
import korvane_date

reveal_type(korvane_date.to_datetime(pandas.Series(), "%Y-%m-%d"))
reveal_type(korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", tz="Europe/Paris",
                                     ambiguous="infer"))
reveal_type(korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", tz="Europe/Paris",
                                     ambiguous=numpy.array([True]),
                                     nonexistent=datetime.timedelta(hours=1)))
reveal_type(korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", ambiguous=[True, False]))
reveal_type(korvane_date.to_datetime("2021-03-07", "%Y-%m-%d"))
reveal_type(korvane_date.to_datetime(["x"], "%Y", errors="ignore"))
reveal_type(korvane_date.parse_array(["2021-03-07"], "%Y-%m-%d"))
"""

EXPECTED = ["pandas.Series", "pandas.DatetimeIndex", "pandas.DatetimeIndex",
            "pandas.DatetimeIndex", "pandas.Timestamp", "Any"]


def test_the_stubs_take_what_the_docs_allow_and_give_each_input_its_type(tmp_path):
    if shutil.which("mypy") is None and subprocess.run(
            [sys.executable, "-m", "mypy", "--version"], capture_output=True).returncode != 0:
        pytest.skip("no mypy here (Debian: mypy)")
    (tmp_path / "pandas").mkdir()
    (tmp_path / "pandas" / "__init__.pyi").write_text(PANDAS)
    # The package's stub and marker alone: the extension module is no stub.
    (tmp_path / "korvane_date").mkdir()
    for name in ("__init__.pyi", "py.typed"):
        shutil.copy(os.path.join(PACKAGE, "korvane_date", name), tmp_path / "korvane_date" / name)
    (tmp_path / "calls.py").write_text(CALLS)
    run = subprocess.run([sys.executable, "-m", "mypy", "--no-error-summary", "--cache-dir",
                          str(tmp_path / "cache"), "calls.py"],
                         cwd=tmp_path, capture_output=True, text=True,
                         env=dict(os.environ, MYPYPATH=str(tmp_path)))
    notes = [line for line in run.stdout.splitlines() if "Revealed type is" in line]
    errors = [line for line in run.stdout.splitlines() if ": error:" in line]
    assert errors == [], run.stdout
    revealed = [line.split('Revealed type is "', 1)[1].rstrip('"') for line in notes]
    assert revealed[:len(EXPECTED)] == EXPECTED, run.stdout
    assert "numpy" in revealed[-1]  # parse_array's array of datetime64
