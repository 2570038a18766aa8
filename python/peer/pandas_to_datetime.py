"""pandas' own tests of to_datetime, run with every call that parses text by a
format sent to korvane_date.to_datetime (everything else goes to pandas).

usage: python3 python/peer/pandas_to_datetime.py [pytest arguments...]
(with korvane_date importable: PYTHONPATH=build/dev/python)

The test file is the one of the installed pandas (Debian's python3-pandas
ships it under pandas/tests/); nothing of it lives here. Without it, or
without what its conftest imports, this says why and exits 77 (skipped).

A test passes when it passes with our results, the exception's wording aside:
a `pytest.raises(..., match=)` whose call reached korvane_date compares the
class alone, and the wording each such test expected is listed at the end
beside ours. The tests of DIFFERENCES fail by design, each for the reason
docs/python.md gives ("Where korvane_date and pandas differ"): they are
strict xfails, so such a test that passes fails the run, as does any other
test that fails.
"""
import inspect
import os
import re
import sys
import warnings

# Test ids (after the file's name) where korvane_date is meant to differ,
# with the reason; each is a row of docs/python.md.
_NEVER_MATCHES = "a FORMAT that can never match raises, under errors='coerce' too"
_OFFSETS = "several offsets without utc=True raise, where pandas 1.5 gives an Index of objects"
_WEEK = "a week and a weekday without a year are 1900's (or year='s), as strptime reads them"
_EMPTY = "'' is a missing value with a format too, where pandas 1.5 raises for it"

DIFFERENCES = {
    "TestToDatetime::test_datetime_invalid_scalar[H%:M%:S%-True-a]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_scalar[H%:M%:S%-False-a]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_scalar[H%:M%:S%-True-00:01:99]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_scalar[H%:M%:S%-False-00:01:99]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_outofbounds_scalar[H%:M%:S%-True-3000/12/11 00:00:00]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_outofbounds_scalar[H%:M%:S%-False-3000/12/11 00:00:00]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-True-values0]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-False-values0]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-True-values1]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-False-values1]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-True-values2]":
        _NEVER_MATCHES,
    "TestToDatetime::test_datetime_invalid_index[H%:M%:S%-False-values2]":
        _NEVER_MATCHES,
    "TestTimeConversionFormats::test_to_datetime_parse_tzname_or_tzoffset[%Y-%m-%d %H:%M:%S %Z-dates1-expected_dates1]":
        _OFFSETS,
    "TestTimeConversionFormats::test_to_datetime_parse_tzname_or_tzoffset[%Y-%m-%d %H:%M:%S %z-dates4-expected_dates4]":
        _OFFSETS,
    "TestToDatetime::test_week_without_day_and_calendar_year[20 Sunday-%W %A]":
        _WEEK,
    "TestToDatetime::test_week_without_day_and_calendar_year[20 Sun-%W %a]":
        _WEEK,
    "TestToDatetime::test_week_without_day_and_calendar_year[20 Sunday-%U %A]":
        _WEEK,
    "TestToDatetime::test_week_without_day_and_calendar_year[20 Sun-%U %a]":
        _WEEK,
    "TestToDatetimeMisc::test_to_datetime_with_apply_with_empty_str[True]":
        _EMPTY,
    "TestToDatetimeMisc::test_to_datetime_with_apply_with_empty_str[False]":
        _EMPTY,
    "test_empty_string_datetime_coerce_format":
        _EMPTY,
}

SKIP = 77


def _test_file():
    try:
        import pandas
    except ImportError as error:
        return None, "pandas is not installed (%s)" % error
    path = os.path.join(os.path.dirname(pandas.__file__), "tests", "tools", "test_to_datetime.py")
    if not os.path.exists(path):
        return None, "%s is absent: this pandas does not ship its tests" % path
    try:
        import hypothesis  # noqa: F401 - pandas' conftest imports it
    except ImportError:
        return None, "pandas' conftest needs hypothesis (Debian's python3-hypothesis)"
    return path, None


def _is_text(arg):
    """Whether pandas would parse arg as text: a str, or a column holding one."""
    import numpy
    import pandas

    if isinstance(arg, str):
        return True
    if isinstance(arg, (pandas.DataFrame, dict, bytes)) or not hasattr(arg, "__iter__"):
        return False
    if isinstance(arg, (pandas.Series, pandas.Index)):
        arg = arg.to_numpy()
    if isinstance(arg, numpy.ndarray):
        if arg.ndim != 1:
            return arg.ndim == 0 and isinstance(arg[()], str)
        if arg.dtype.kind == "U":
            return True
        if arg.dtype.kind != "O":
            return False
    elif not isinstance(arg, (list, tuple)):
        return False
    return any(isinstance(value, str) for value in arg)


class Router:
    """The pytest plugin: routes pandas.to_datetime, loosens match= where the
    call reached korvane_date, and marks the differences."""

    def __init__(self):
        import pytest

        import korvane_date
        import pandas

        self.korvane_date = korvane_date
        self.pandas = pandas
        self.original = pandas.to_datetime
        self.signature = inspect.signature(self.original)
        self.original_raises = pytest.raises
        self.current = None
        self.calls = 0
        self.reached = set()
        self.wording = {}
        self.outcomes = {}
        self.marked = set()

    # pandas.to_datetime, for the tests.
    def to_datetime(self, *args, **kwargs):
        try:
            words = self.signature.bind(*args, **kwargs)
        except TypeError:
            return self._pandas(args, kwargs)
        words.apply_defaults()
        word = words.arguments
        if not (isinstance(word["format"], str) and word["unit"] is None
                and word["origin"] == "unix" and _is_text(word["arg"])):
            return self._pandas(args, kwargs)
        self.calls += 1
        self.reached.add(self.current)
        return self.korvane_date.to_datetime(word["arg"], word["format"], word["errors"],
                                             utc=bool(word["utc"]), exact=word["exact"],
                                             dayfirst=word["dayfirst"])

    def _pandas(self, args, kwargs):
        """pandas' own call, its warnings raised again where the test called
        it, as the tests check (not in this file)."""
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            result = self.original(*args, **kwargs)
        for warning in caught:
            warnings.warn(warning.message, warning.category, stacklevel=3)
        return result

    # pytest.raises, for the tests.
    def raises(self, expected, *args, match=None, **kwargs):
        if match is None or args:
            return self.original_raises(expected, *args, match=match, **kwargs)
        return _ClassOnly(self, self.original_raises(expected, **kwargs), match)

    def pytest_configure(self, config):
        import pytest
        pytest.raises = self.raises
        self.pandas.to_datetime = self.to_datetime

    def pytest_unconfigure(self, config):
        import pytest
        pytest.raises = self.original_raises
        self.pandas.to_datetime = self.original

    def pytest_collection_modifyitems(self, session, config, items):
        import pytest
        for item in items:
            module = getattr(item, "module", None)
            if module is not None and getattr(module, "to_datetime", None) is self.original:
                module.to_datetime = self.to_datetime
            name = item.nodeid.split("::", 1)[-1]
            if name in DIFFERENCES:
                self.marked.add(name)
                item.add_marker(pytest.mark.xfail(reason=DIFFERENCES[name], strict=True))

    def pytest_runtest_setup(self, item):
        self.current = item.nodeid.split("::", 1)[-1]

    def pytest_runtest_logreport(self, report):
        name = report.nodeid.split("::", 1)[-1]
        if report.when == "call" or report.outcome != "passed":
            self.outcomes[name] = ("xfailed" if hasattr(report, "wasxfail") and report.skipped
                                   else report.outcome)

    def pytest_terminal_summary(self, terminalreporter):
        write = terminalreporter.write_line
        unknown = sorted(set(DIFFERENCES) - self.marked)
        if unknown:
            write("differences listed here that this pandas has no test of: %s" % unknown)
        reached = sorted(name for name in self.reached if name is not None)
        passed = sum(self.outcomes.get(name) == "passed" for name in reached)
        differ = sum(self.outcomes.get(name) == "xfailed" for name in reached)
        write("%d tests reached korvane_date.to_datetime (%d calls): %d passed, "
              "%d differ as docs/python.md says, %d others" % (
                  len(reached), self.calls, passed, differ, len(reached) - passed - differ))
        if self.wording:
            write("%d passed with other words than pandas':" % len(self.wording))
            for name, pairs in sorted(self.wording.items()):
                for expected, ours in pairs:
                    write("  %s\n    pandas: %s\n    ours:   %s" % (name, expected, ours))


class _ClassOnly:
    """pytest.raises(cls, match=...) that, when the call inside reached
    korvane_date, compares the class alone and notes the wording."""

    def __init__(self, router, inner, match):
        self.router, self.inner, self.match = router, inner, match

    def __enter__(self):
        self.calls = self.router.calls
        self.info = self.inner.__enter__()
        return self.info

    def __exit__(self, *exc):
        suppressed = self.inner.__exit__(*exc)
        if suppressed and not re.search(self.match, str(self.info.value)):
            if self.router.calls == self.calls:
                # pandas itself raised: its words are held as the test holds them.
                assert False, "Regex pattern did not match.\n Regex: %r\n Input: %r" % (
                    self.match, str(self.info.value))
            self.router.wording.setdefault(self.router.current, []).append(
                (self.match, str(self.info.value)))
        return suppressed


def _undocumented():
    """The ids of DIFFERENCES that docs/python.md does not list."""
    guide = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                         "python.md")
    with open(guide, encoding="utf-8") as text:
        listed = text.read()
    return [name for name in DIFFERENCES if "`%s`" % name not in listed]


def main(argv):
    undocumented = _undocumented()
    if undocumented:
        print("docs/python.md does not list these differences: %s" % undocumented)
        return 1
    path, why = _test_file()
    if path is None:
        print("skipped: %s" % why)
        return SKIP
    import pytest
    return int(pytest.main(["-q", "-p", "no:cacheprovider", "-W", "ignore", path] + argv,
                           plugins=[Router()]))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
