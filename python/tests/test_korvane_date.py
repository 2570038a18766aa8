"""korvane_date through each entry point: the library's rules, a differential
against datetime.strptime, errors, the GIL, reference counts and bad input."""
import datetime
import os
import random
import subprocess
import sys
import threading
import time
import tracemalloc

import numpy
import pandas
import pytest

import korvane_date

DT = datetime.datetime

# (why, text, format, datetime) — the README's rules, as strptime gives them.
RULES = [
    ("the typical request", "2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S", DT(2021, 3, 7, 14, 5, 9)),
    ("bounded numbers need no separators", "20210307", "%Y%m%d", DT(2021, 3, 7)),
    ("fields not set are 1900-01-01 00:00:00", "14:05", "%H:%M", DT(1900, 1, 1, 14, 5)),
    ("%j alone gives the date", "2021-066", "%Y-%j", DT(2021, 3, 7)),
    ("%y: 69-99 are 19xx", "69", "%y", DT(1969, 1, 1)),
    ("%y: 00-68 are 20xx", "68", "%y", DT(2068, 1, 1)),
    ("%C then %y", "19 05", "%C %y", DT(1905, 1, 1)),
    ("a %y keeps no century from %Y", "2021 05", "%Y %y", DT(2005, 1, 1)),
    ("English names, full or three letters", "Sunday, 07 March 2021", "%A, %d %B %Y",
     DT(2021, 3, 7)),
    ("%p at the end, 12 AM is midnight", "12:30 AM", "%I:%M %p", DT(1900, 1, 1, 0, 30)),
    ("%p adds 12", "02:05:09 PM", "%r", DT(1900, 1, 1, 14, 5, 9)),
    ("a space matches any white space, or none", "2021-03-07\t \n14:05", "%Y-%m-%d %H:%M",
     DT(2021, 3, 7, 14, 5)),
    ("a space matches none", "2021-03-0714:05", "%Y-%m-%d %H:%M", DT(2021, 3, 7, 14, 5)),
    ("%U without a weekday names no day: dropped", "2021 53", "%Y %U", DT(2021, 1, 1)),
    ("E and O modifiers change nothing", "2021 07", "%EY %Od", DT(2021, 1, 7)),
    ("composites", "03/07/21 14:05:09", "%D %T", DT(2021, 3, 7, 14, 5, 9)),
    ("bytes too", b"2021-03-07", b"%Y-%m-%d", DT(2021, 3, 7)),
]

# (why, text, format, message pattern) — all ValueError. A text's reason is
# the same for an item of an array, which is then named.
ERRORS = [
    ("a number stops at its largest value's digits", "2021-03-45", "%Y-%m-%d",
     r"unconverted data remains at byte 9: '5'"),
    ("a digit it had to read leaves the range", "2021-13-01", "%Y-%m-%d", r"%m at byte 5"),
    ("a name must be an English one", "mrz 07", "%b %d", r"%b at byte 0 \(English names"),
    ("%p must end the text", "10 PM x", "%I %p", r"%p at byte 3"),
    ("%p needs a 12-hour hour", "13 PM", "%H %p", r"%p at byte 3"),
    ("no leading blank in a number", " 7", "%e", r"%e at byte 0"),
    ("a literal", "2021/03/07", "%Y-%m-%d", r"expected '-' at byte 4"),
    ("February 30 does not exist", "2021-02-30", "%Y-%m-%d", r"February 2021 has 28 days"),
    ("nor day 366 of a common year", "2021 366", "%Y %j", r"2021 has 365 days"),
    ("datetime has no second 60", "23:59:60", "%H:%M:%S", r"second 60 is out of range"),
    ("datetime has no year 0", "0000", "%Y", r"year 0 is out of range"),
]

# (why, format, message pattern): refused before any text is read.
FORMAT_ERRORS = [
    ("a directive no one has", "%q", r"bad format .%q.: .%q. is no directive"),
    ("a modifier it refuses", "%Ed", r"%d takes no E modifier"),
    ("a lone % at the end", "%Y%", r"format ends in the middle of the directive '%'"),
    ("a NUL in the format", "%Y\x00", r"format contains a NUL character"),
]


@pytest.mark.parametrize("why,text,fmt,pattern", ERRORS, ids=[r[0] for r in ERRORS])
def test_errors_name_text_format_and_byte(why, text, fmt, pattern):
    with pytest.raises(ValueError, match=pattern) as raised:
        korvane_date.strptime(text, fmt)
    assert repr(text) in str(raised.value) and repr(fmt) in str(raised.value)
    with pytest.raises(ValueError, match=r"item 0: .*" + pattern):
        korvane_date.parse_array([text], fmt)
    assert numpy.isnat(korvane_date.parse_array([text], fmt, errors="coerce")[0])


@pytest.mark.parametrize("why,fmt,pattern", FORMAT_ERRORS, ids=[r[0] for r in FORMAT_ERRORS])
def test_a_format_the_library_can_never_match_is_refused_at_once(why, fmt, pattern):
    for call in (lambda: korvane_date.strptime("2021", fmt),
                 lambda: korvane_date.parse("2021", fmt),
                 lambda: korvane_date.parse_array(["2021"], fmt, errors="coerce")):
        with pytest.raises(ValueError, match=pattern):
            call()


def test_parse_gives_the_raw_record_and_where_it_stopped():
    fields, end = korvane_date.parse("Sun 07 Mar 2021 tail", "%a %d %b %Y")
    assert fields == korvane_date.Fields(None, None, None, 7, 2, 121, 0, None, None)
    assert end == 15
    # Characters for str, bytes for bytes.
    assert korvane_date.parse("2021é", "%Y")[1] == 4
    assert korvane_date.parse("é", "%n")[1] == 0
    assert korvane_date.parse("2021 é x".encode(), b"%Y %n")[1] == 5
    # The library's own result: %d on "45" takes "4"; the date is not checked.
    fields, end = korvane_date.parse("02-45", "%m-%d")
    assert (fields.tm_mon, fields.tm_mday, end) == (1, 4, 4)
    fields, _ = korvane_date.parse("2021-02-30", "%Y-%m-%d")
    assert (fields.tm_mday, fields.tm_isdst) == (30, None)
    with pytest.raises(ValueError, match=r"%d at byte 3"):
        korvane_date.parse("02-x", "%m-%d")


FORMATS = ["%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%a, %d %b %Y %H:%M:%S",
           "%A %B %d %Y", "%y-%m-%d", "%d/%m/%y %H:%M", "%Y-%m-%d %I:%M:%S %p", "%Y%m%d%H%M%S",
           "%j %Y"]


@pytest.mark.parametrize("fmt", FORMATS)
def test_the_same_as_datetime_strptime_on_random_dates(fmt):
    rng = random.Random(fmt)
    # datetime.strptime wants four digits for %Y, where the library takes one
    # to four: the years both read alike.
    start = DT(1969, 1, 1) if "%y" in fmt else DT(1000, 1, 1)
    span = (DT(2068, 12, 31) if "%y" in fmt else DT(9999, 12, 31)) - start
    texts = []
    for _ in range(2000):
        t = start + datetime.timedelta(seconds=rng.randrange(int(span.total_seconds())))
        texts.append(t.strftime(fmt))
    ours = [korvane_date.strptime(text, fmt) for text in texts]
    theirs = [DT.strptime(text, fmt) for text in texts]
    assert ours == theirs
    assert list(korvane_date.parse_array(texts, fmt)) == [numpy.datetime64(t) for t in theirs]


@pytest.mark.parametrize("dtype", [object, "U", "S"])
def test_parse_array_takes_lists_tuples_and_each_numpy_string_dtype(dtype):
    texts = ["2021-03-07", "2021-03-32", "1999-12-31", "2021-03-08 "]
    values = numpy.array([t.encode() if dtype == "S" else t for t in texts], dtype=dtype)
    expected = ["2021-03-07T00:00:00.000000", "NaT", "1999-12-31T00:00:00.000000", "NaT"]
    for given, want in ((values, expected), (list(values), expected),
                        (tuple(values), expected), (values[::2], expected[::2])):
        got = korvane_date.parse_array(given, "%Y-%m-%d", errors="coerce")
        assert [str(x) for x in got] == want
    with pytest.raises(ValueError, match=r"item 1: time data .*2021-03-32"):
        korvane_date.parse_array(values, "%Y-%m-%d")


@pytest.mark.parametrize("offset", ["+24:00", "+2400", "+24", "-24:00"])
def test_an_offset_of_a_day_is_refused_as_datetime_refuses_it(offset):
    text, fmt = "2021-03-07T14:05:09" + offset, "%Y-%m-%dT%H:%M:%S%z"
    with pytest.raises(ValueError):
        DT.strptime(text, fmt)
    message = r"does not match format .*: %z at byte 19 \(Z, \+hh, \+hhmm or \+hh:mm, seconds after them, under 24:00\)"
    for call in (lambda: korvane_date.strptime(text, fmt),
                 lambda: korvane_date.parse_array([text], fmt),
                 lambda: korvane_date.to_datetime([text], fmt, utc=True)):
        with pytest.raises(ValueError, match=message):
            call()
    assert korvane_date.strptime("2021-03-07T14:05:09+23:59", fmt) == DT.strptime(
        "2021-03-07T14:05:09+23:59", fmt)


@pytest.mark.parametrize("source", ["list", "object", "U", "S"])
def test_pandas_missing_words_are_nat_and_other_words_errors(source):
    # What pandas 1.5 takes as missing: the empty text and NaT's and NaN's words.
    words = ["", "NaT", "nat", "NAT", "nan", "NaN", "NAN"]
    texts = ["2021-03-07"] + words
    make = {"list": list, "object": lambda t: numpy.array(t, dtype=object),
            "U": lambda t: numpy.array(t, dtype="U"),
            "S": lambda t: numpy.array([x.encode() for x in t], dtype="S")}[source]
    got = korvane_date.parse_array(make(texts), "%Y-%m-%d")
    assert str(got[0]) == "2021-03-07T00:00:00.000000" and numpy.isnat(got[1:]).all()
    ours = korvane_date.to_datetime(pandas.Series(texts), "%Y-%m-%d")
    assert ours.equals(pandas.to_datetime(pandas.Series(texts), format="%Y-%m-%d"))
    for word in ("None", "Nat", "NA", "NaT "):
        with pytest.raises(ValueError, match="item 1: time data"):
            korvane_date.parse_array(make(["2021-03-07", word]), "%Y-%m-%d")


def test_times_with_a_zone_pass_through_as_pandas_passes_them():
    # A pipeline step run twice: its output is its input the second time.
    aware = pandas.Series(pandas.to_datetime(["2021-03-07 14:05:09", None], utc=True), name="t")
    for arg in (aware, pandas.Index(aware)):
        for kwargs in ({}, {"utc": True}, {"tz": "Europe/Paris"}):
            ours = korvane_date.to_datetime(arg, "%Y-%m-%d %H:%M:%S", **kwargs)
            theirs = pandas.to_datetime(arg, format="%Y-%m-%d %H:%M:%S",
                                        utc=kwargs.get("utc", False))
            if "tz" in kwargs:
                theirs = theirs.dt.tz_convert(kwargs["tz"]) if isinstance(
                    theirs, pandas.Series) else theirs.tz_convert(kwargs["tz"])
            assert ours.equals(theirs), (type(arg), kwargs)


def test_errors_ignore_gives_the_input_back_as_pandas_does():
    fmt = "%Y-%m-%d"
    failing = ["2021-03-07", "x"]
    for arg in (failing, tuple(failing), numpy.array(failing, dtype=object),
                pandas.Series(failing, name="s"), pandas.Index(failing, name="i"), "x",
                ["2021-03-07", "2021-03-08"], pandas.Series(["2021-03-07"]), "2021-03-07"):
        ours = korvane_date.to_datetime(arg, fmt, errors="ignore")
        theirs = pandas.to_datetime(arg, format=fmt, errors="ignore")
        assert type(ours) is type(theirs), (arg, ours, theirs)
        if isinstance(theirs, (pandas.Series, pandas.Index)):
            assert ours.equals(theirs) and ours.name == theirs.name, (arg, ours, theirs)
        else:
            assert ours == theirs


def test_fixed_timezones_and_utc_in_any_case_as_pandas_takes_them():
    texts = pandas.Series(["2021-03-07 14:05:09", "2021-07-07 14:05:09"])
    fmt = "%Y-%m-%d %H:%M:%S"
    for tz in (datetime.timezone(datetime.timedelta(hours=5, minutes=30)),
               datetime.timezone(-datetime.timedelta(hours=3)), "utc", "Utc",
               datetime.timezone(datetime.timedelta(seconds=30))):
        ours = korvane_date.to_datetime(texts, fmt, tz=tz)
        theirs = pandas.to_datetime(texts, format=fmt).dt.tz_localize(tz)
        assert ours.equals(theirs), tz
    with pytest.raises(ValueError, match="NUL"):
        korvane_date.to_datetime(texts, fmt, tz="Europe/Paris\0x")


def test_one_value_a_0d_array_or_a_time_already_as_pandas_reads_them():
    fmt = "%Y-%m-%d"
    for arg in (numpy.array("2021-03-07"), DT(2021, 3, 7, 14, 5), datetime.date(2021, 3, 7),
                pandas.Timestamp("2021-03-07 14:05"), numpy.datetime64("2021-03-07T14:05"),
                pandas.Timestamp("2021-03-07 14:05", tz="Europe/Paris")):
        for kwargs in ({}, {"utc": True}):
            ours = korvane_date.to_datetime(arg, fmt, **kwargs)
            theirs = pandas.to_datetime(arg, format=fmt, **kwargs)
            assert isinstance(ours, pandas.Timestamp) and ours == theirs, (arg, ours, theirs)
            assert ours.tz == theirs.tz or str(ours.tz) == str(theirs.tz), (arg, kwargs)


def test_one_fixed_offset_gives_the_tz_object_pandas_makes():
    texts = pandas.Series(["2021-03-07T14:05:09+01:00", "2021-03-08T14:05:09+01:00"])
    fmt = "%Y-%m-%dT%H:%M:%S%z"
    ours = korvane_date.to_datetime(texts, fmt)
    theirs = pandas.to_datetime(texts, format=fmt)
    assert ours.dtype == theirs.dtype and type(ours.dt.tz) is type(theirs.dt.tz)
    assert ours.equals(theirs)
    assert pandas.concat([ours, theirs]).dtype == theirs.dtype


def test_integers_under_a_format_of_numbers_alone_are_read_by_their_digits():
    ints = [20210307, 19991231]
    # Among texts and missing values too, as pandas reads them.
    for arg in (pandas.Series(ints), numpy.array(ints), ints, pandas.Series(ints, dtype="uint32"),
                ints + ["NaT"], ints + ["20010112", None]):
        ours = korvane_date.to_datetime(arg, "%Y%m%d")
        theirs = pandas.to_datetime(arg, format="%Y%m%d")
        assert list(ours) == list(theirs), type(arg)
    with pytest.raises(TypeError, match="an item must be str or bytes, not int"):
        korvane_date.to_datetime([20210307], "%Y-%m")


def test_a_dict_or_a_set_is_no_column():
    for values in ({"2021-03-07": 1}, {"2021-03-07"}, frozenset(["2021-03-07"])):
        with pytest.raises(TypeError, match="texts, not %s" % type(values).__name__):
            korvane_date.parse_array(values, "%Y-%m-%d")
        with pytest.raises(TypeError, match="not a %s" % type(values).__name__):
            korvane_date.to_datetime(values, "%Y-%m-%d")


def test_u_items_are_narrowed_only_when_every_character_is_ascii():
    # Characters whose low byte is ASCII ('-' is the low byte of U+012D,
    # ' ' of U+0120) at places read eight at a time and one at a time.
    texts = ["2021-03-07 14:05:09", "2021\u012d03-07 14:05:09", "2021-03-07\u012014:05:09",
             "2021-03-07 14:05:0\u0139", "2021-03-07 14:05:09\U0001F600",
             "2021-03-07 14:05:09   "]
    got = korvane_date.parse_array(numpy.array(texts, dtype="U"), "%Y-%m-%d %H:%M:%S",
                                   errors="coerce")
    assert str(got[0]) == "2021-03-07T14:05:09.000000" and numpy.isnat(got[1:]).all()
    with pytest.raises(ValueError, match="item 1: an item contains a NUL character"):
        korvane_date.parse_array(numpy.array(["2021-03-07", "2021-03\x00-07 14:05"], dtype="U"),
                                 "%Y-%m-%d")


# ISO 8601 texts at the edges of what a column reads straight from the
# format's block (the calendar, the second, the units' ranges) and just past
# the block's shape: each container and unit gives what datetime.strptime
# gives, NaT where it refuses.
ISO_EDGES = [
    "2021-03-07 14:05:09", "0000-01-01 00:00:00", "0001-01-01 00:00:00", "9999-12-31 23:59:59",
    "2020-02-29 12:00:00", "2021-02-29 12:00:00", "1900-02-29 00:00:00", "2000-02-29 00:00:00",
    "2021-04-31 00:00:00", "2021-03-07 14:05:60", "2021-03-07 14:05:61", "2021-13-07 14:05:09",
    "2021-00-07 14:05:09", "2021-03-00 14:05:09", "2021-03-07 24:05:09", "2021-03-07 14:60:09",
    "1677-09-21 00:12:43", "1677-09-21 00:12:44", "2262-04-11 23:47:16", "2262-04-11 23:47:17",
    "1678-01-01 00:00:00", "2261-12-31 23:59:59", "2021-03-07 14:05:0", "2021-03-07 14:05:09 ",
    "2021-03-07T14:05:09", "2021-03-07 14:05:0\u00e9", "2021-03-07 14:05:0\x00",
]


def _strptime_value(text, unit):
    try:
        value = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    except ValueError:
        return None
    scale = 1000000 if unit == "us" else 1000000000
    seconds = (value - datetime.datetime(1970, 1, 1)) // datetime.timedelta(seconds=1)
    ticks = seconds * scale
    return ticks if -(2 ** 63) < ticks < 2 ** 63 else None


@pytest.mark.parametrize("unit", ["us", "ns"])
def test_iso_columns_at_the_edges_agree_with_strptime_in_every_container(unit):
    ascii_texts = [t for t in ISO_EDGES if t.isascii() and "\x00" not in t]
    expected = [_strptime_value(t, unit) for t in ISO_EDGES]
    containers = {
        "list": ISO_EDGES,
        "object array": numpy.array(ISO_EDGES, dtype=object),
        "U19": numpy.array(ISO_EDGES, dtype="U19"),
        "U25": numpy.array(ISO_EDGES, dtype="U25"),
    }
    for name, column in containers.items():
        texts = [str(t) for t in column]
        got = korvane_date.parse_array(column, "%Y-%m-%d %H:%M:%S", errors="coerce", unit=unit)
        want = [_strptime_value(t, unit) for t in texts]
        assert [None if numpy.isnat(v) else int(v.astype("int64")) for v in got] == want, name
    for dtype in ("S19", "S25"):
        column = numpy.array([t.encode() for t in ascii_texts], dtype=dtype)
        texts = [t.decode() for t in column.tolist()]
        got = korvane_date.parse_array(column, "%Y-%m-%d %H:%M:%S", errors="coerce", unit=unit)
        want = [_strptime_value(t, unit) for t in texts]
        assert [None if numpy.isnat(v) else int(v.astype("int64")) for v in got] == want, dtype
    if unit == "ns":
        got = korvane_date.to_datetime(pandas.Series(ISO_EDGES), "%Y-%m-%d %H:%M:%S",
                                       errors="coerce")
        assert [None if v is pandas.NaT else v.value for v in got] == expected


def test_parse_array_missing_values_and_other_types():
    got = korvane_date.parse_array(["2021-03-07", None, float("nan")], "%Y-%m-%d")
    assert str(got[0]) == "2021-03-07T00:00:00.000000" and numpy.isnat(got[1:]).all()
    with pytest.raises(TypeError, match=r"item 0: an item must be str or bytes, not int"):
        korvane_date.parse_array([2021], "%Y")
    assert numpy.isnat(korvane_date.parse_array([2021], "%Y", errors="coerce")[0])
    with pytest.raises(ValueError, match=r"errors must be one of .raise., .coerce."):
        korvane_date.parse_array([], "%Y", errors="ignore")
    assert korvane_date.parse_array([], "%Y").shape == (0,)


def test_to_datetime_keeps_index_and_name_and_the_ns_range():
    series = pandas.Series(["2021-03-07 14:05:09", "x", "1500-01-01 00:00:00"],
                           index=["a", "b", "c"], name="ts")
    got = korvane_date.to_datetime(series, "%Y-%m-%d %H:%M:%S", errors="coerce")
    assert got.dtype == numpy.dtype("datetime64[ns]")
    assert list(got.index) == ["a", "b", "c"] and got.name == "ts"
    assert got["a"] == pandas.Timestamp("2021-03-07 14:05:09")
    assert pandas.isna(got["b"]) and pandas.isna(got["c"])  # 1500 is outside datetime64[ns]
    with pytest.raises(ValueError, match=r"item 2: .*out of the range of datetime64\[ns\]"):
        korvane_date.to_datetime(series.iloc[[0, 0, 2]], "%Y-%m-%d %H:%M:%S")
    reference = pandas.to_datetime(series.iloc[:1], format="%Y-%m-%d %H:%M:%S")
    pandas.testing.assert_series_equal(korvane_date.to_datetime(series.iloc[:1],
                                                                "%Y-%m-%d %H:%M:%S"), reference)


def _runs_inside(call):
    """When a pure-Python thread ran well inside `call` (20 ms after it began,
    20 ms before it ended): how often, and the longest stretch, as a share of
    that time, in which it did not run at all."""
    stamps = []
    stop = threading.Event()
    started = threading.Event()

    def count():
        started.set()
        while not stop.is_set():
            stamps.append(time.perf_counter())

    thread = threading.Thread(target=count)
    thread.start()
    started.wait()
    begin = time.perf_counter()
    call()
    end = time.perf_counter()
    stop.set()
    thread.join()
    low, high = begin + 0.02, end - 0.02
    inside = [t for t in stamps if low < t < high]
    edges = [low, *inside, high]
    longest = max(b - a for a, b in zip(edges, edges[1:]))
    return len(inside), longest / (high - low)


def test_the_gil_is_released_over_fixed_width_arrays():
    texts = numpy.array(["2021-03-07 14:05:09"] * 2_000_000, dtype="S")
    objects = list(texts.astype(object))
    fmt = "%Y-%m-%d %H:%M:%S"
    # Another thread runs Python while a fixed-width array is parsed...
    assert _runs_inside(lambda: korvane_date.parse_array(texts, fmt))[0] > 0
    # ...and waits while a list is, which needs the GIL for each item: at
    # most a signal handler of another library, run between items, lets it
    # in for a moment.
    assert _runs_inside(lambda: korvane_date.parse_array(objects, fmt))[1] > 0.5
    # Threads parsing at once agree with one parse.
    results = [None] * 4
    threads = [threading.Thread(target=lambda i=i: results.__setitem__(
        i, korvane_date.parse_array(texts[:200_000], fmt))) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in results:
        assert (r == results[0]).all()


_AFFINITY_SCRIPT = r"""
import os, threading, time, numpy, korvane_date
os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
column = numpy.array(["2021-03-07 14:05:09"] * 2_000_000, dtype="S19")
seen, done = [], threading.Event()
def watch():
    while not done.is_set():
        seen.append(len(os.listdir("/proc/self/task")))
watcher = threading.Thread(target=watch)
watcher.start()
time.sleep(0.05)
before = max(seen)
for _ in range(5):
    korvane_date.parse_array(column, "%Y-%m-%d %H:%M:%S", threads=0)
done.set()
watcher.join()
print(before, max(seen))
"""


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity"), reason="no affinity to hold it to")
def test_threads_0_is_every_core_the_process_may_run_on():
    # Held to one core, threads=0 starts no thread: a share per core the
    # machine has would start one a core past the first.
    result = subprocess.run([sys.executable, "-c", _AFFINITY_SCRIPT], capture_output=True,
                            text=True, timeout=120, check=True)
    before, during = map(int, result.stdout.split())
    assert during == before, result.stdout


@pytest.mark.parametrize("source", ["list", "object", "U", "S"])
def test_threads_share_a_column_and_agree_with_one(source):
    # Enough items for four shares; what needs Python (a str with other
    # characters, other objects) and what stops the column in each share.
    count = 100_000
    texts = ["%04d-03-07 14:05:09" % (1900 + i % 200) for i in range(count)]
    texts[5] = "2021-03-07 14:05:0\u0669"  # an Arabic-Indic digit: no match
    texts[30_000] = "2021-13-07 14:05:09"
    texts[70_000] = "1999-12-31 23:59:59"
    if source in ("list", "object"):
        texts[7], texts[8], texts[9], texts[10] = None, float("nan"), pandas.NaT, pandas.NA
        texts[60_000] = 2021  # no text: the first item that stops it, after item 5 fails
    values = {"list": lambda: list(texts), "object": lambda: numpy.array(texts, dtype=object),
              "U": lambda: numpy.array(texts, dtype="U"),
              "S": lambda: numpy.array([t.encode() for t in texts], dtype="S")}[source]()
    fmt = "%Y-%m-%d %H:%M:%S"
    one = korvane_date.parse_array(values, fmt, errors="coerce")
    assert numpy.isnat(one[[5, 30_000]]).all() and str(one[70_000]) == "1999-12-31T23:59:59.000000"
    for threads in (0, 2, 4):
        assert (korvane_date.parse_array(values, fmt, errors="coerce", threads=threads)
                .view("int64") == one.view("int64")).all()
        with pytest.raises(ValueError, match=r"^item 5: time data"):
            korvane_date.parse_array(values, fmt, threads=threads)
    with pytest.raises(ValueError, match="threads must be 0 .every core. or a count"):
        korvane_date.parse_array(values, fmt, threads=-1)


def test_threads_report_the_first_offsets_in_item_order():
    texts = ["2021-03-07T14:05:09+01:00"] * 100_000
    texts[80_000] = "2021-03-07T14:05:09+03:00"
    texts[60_000] = "2021-03-07T14:05:09+02:00"
    for threads in (1, 4):
        with pytest.raises(ValueError, match=r"several offsets \(\+01:00 and \+02:00\)"):
            korvane_date.to_datetime(texts, "%Y-%m-%dT%H:%M:%S%z", threads=threads)
    texts[0] = "2021-03-07T14:05:09+02:00"
    with pytest.raises(ValueError, match=r"several offsets \(\+02:00 and \+01:00\)"):
        korvane_date.to_datetime(texts, "%Y-%m-%dT%H:%M:%S%z", threads=4)


@pytest.mark.parametrize("words", [{}, {"utc": True}, {"tz": "Europe/Paris"}])
def test_to_datetime_writes_its_result_once(words):
    # The array the values are parsed into is the result's: the call needs
    # no more memory than the result holds.
    base = numpy.array(["2021-03-07 14:05:%02d" % (i % 60) for i in range(600)], dtype=object)
    series = pandas.Series(numpy.resize(base, 1_000_000))
    tracemalloc.start()
    try:
        result = korvane_date.to_datetime(series, "%Y-%m-%d %H:%M:%S", **words)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    zone = words.get("tz", "UTC" if words.get("utc") else None)
    assert result.iloc[0] == pandas.Timestamp("2021-03-07 14:05:00", tz=zone)
    assert peak <= 1.2 * result.to_numpy().nbytes, peak


def test_no_memory_or_references_grow_over_a_million_calls():
    text, fmt = "2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S"
    bad = "2021-03-32 14:05:09"

    def calls(n):
        for _ in range(n):
            korvane_date.strptime(text, fmt)
        for _ in range(n // 10):
            korvane_date.parse(text, fmt)
            korvane_date.parse_array([text, bad], fmt, errors="coerce")
            try:
                korvane_date.strptime(bad, fmt)
            except ValueError:
                pass

    calls(10_000)  # caches warm: the last format checked is kept
    refs = (sys.getrefcount(text), sys.getrefcount(fmt), sys.getrefcount(bad))
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        calls(1_000_000)
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    assert grown < 64 * 1024, grown
    assert (sys.getrefcount(text), sys.getrefcount(fmt), sys.getrefcount(bad)) == refs


def test_bad_input_is_a_clear_error():
    with pytest.raises(ValueError, match="text contains a NUL character"):
        korvane_date.strptime("2021\x00", "%Y")
    with pytest.raises(ValueError, match="item 0: an item contains a NUL character"):
        korvane_date.parse_array(["2021\x00"], "%Y")
    with pytest.raises(UnicodeEncodeError, match="surrogates not allowed"):
        korvane_date.strptime("2021\ud800", "%Y")
    with pytest.raises(TypeError, match="text must be str or bytes, not int"):
        korvane_date.strptime(2021, "%Y")
    with pytest.raises(TypeError, match="format must be str or bytes, not NoneType"):
        korvane_date.strptime("2021", None)
    huge = "2021" + "x" * 50_000_000
    with pytest.raises(ValueError) as raised:
        korvane_date.strptime(huge, "%Y")
    assert len(str(raised.value)) < 400 and "unconverted data remains at byte 4" in str(raised.value)
    assert numpy.isnat(korvane_date.parse_array(numpy.array([huge[:1000]]), "%Y",
                                                errors="coerce")[0])
    # Bytes that are not UTF-8 are bytes like any other.
    with pytest.raises(ValueError, match=r"unconverted data remains at byte 4: b'\\xff'"):
        korvane_date.strptime(b"2021\xff", b"%Y")


def test_help_reads_well():
    assert "strptime-style parsing" in korvane_date.__doc__
    for name in ("strptime", "parse", "parse_array", "to_datetime"):
        assert getattr(korvane_date, name).__doc__, name
    assert korvane_date.strptime.__text_signature__ == "(text, format, /)"


# (why, the time among texts, to_datetime's words): as pandas gives it.
TIMES_AMONG_TEXTS = [
    ("a datetime", datetime.datetime(2021, 1, 1, 5), {}),
    ("a Timestamp", pandas.Timestamp("2021-01-01 05:00"), {}),
    ("a date", datetime.date(2021, 1, 1), {}),
    ("a datetime64", numpy.datetime64("2021-01-01T05"), {}),
    ("an aware datetime, utc=True", datetime.datetime(2021, 1, 1, 5, tzinfo=datetime.timezone.utc),
     {"utc": True}),
    ("an aware Timestamp, utc=True", pandas.Timestamp("2021-01-01 05:00", tz="Europe/Paris"),
     {"utc": True}),
]


@pytest.mark.parametrize("why,time,words", TIMES_AMONG_TEXTS, ids=[r[0] for r in TIMES_AMONG_TEXTS])
def test_times_among_texts_pass_through_as_pandas_passes_them(why, time, words):
    values = ["2021-03-07", time, None]
    ours = korvane_date.to_datetime(values, "%Y-%m-%d", **words)
    assert ours.equals(pandas.to_datetime(values, format="%Y-%m-%d", **words))
    series = pandas.Series(values, index=[4, 5, 6], name="s", dtype=object)
    assert korvane_date.to_datetime(series, "%Y-%m-%d", **words).index.tolist() == [4, 5, 6]


def test_an_aware_time_among_naive_texts_needs_utc_or_tz():
    # pandas 1.5 would read the naive texts as UTC without a word.
    values = ["2021-03-07", pandas.Timestamp("2021-01-01 05:00", tz="Europe/Paris")]
    with pytest.raises(ValueError, match="item 1: a time in Europe/Paris among texts without"):
        korvane_date.to_datetime(values, "%Y-%m-%d")
    got = korvane_date.to_datetime(values, "%Y-%m-%d", tz="Europe/Paris")
    assert list(got) == [pandas.Timestamp("2021-03-07", tz="Europe/Paris"), values[1]]
    with pytest.raises(TypeError, match="item 1: an item must be str or bytes, not int"):
        korvane_date.to_datetime(["2021-03-07", 5], "%Y-%m-%d")


WEEKS = [
    # (format, text, whether pandas names a day for it)
    ("%Y-%W", "2017-20", False),       # no weekday: the week names no day
    ("%Y-%W %m", "2017-20 05", False),  # a month is no weekday
    ("%Y-%W-%w", "2017-20-1", True),
    ("%y-%W-%a", "17-20-Mon", True),
    ("%Y-%U-%A", "2017-20-Monday", True),
]


@pytest.mark.parametrize("fmt, text, names_a_day", WEEKS)
def test_a_week_without_a_weekday_is_refused_by_to_datetime_as_by_pandas(fmt, text, names_a_day):
    if names_a_day:
        assert korvane_date.to_datetime([text], fmt).equals(pandas.to_datetime([text], format=fmt))
        return
    for call in (lambda: korvane_date.to_datetime([text], fmt),
                 lambda: pandas.to_datetime([text], format=fmt)):
        with pytest.raises(ValueError, match=r"Cannot use '%W' or '%U' without day and year"):
            call()
    # strptime keeps datetime's way: the week is dropped.
    assert korvane_date.strptime(text, fmt) == datetime.datetime.strptime(text, fmt)


def test_errors_ignore_on_a_generator_gives_its_values_back():
    # A generator is read once: what comes back must be its values, not the
    # nothing an exhausted generator has left.
    def values():
        yield "2021-03-07"
        yield "junk"

    got = korvane_date.to_datetime(values(), "%Y-%m-%d", errors="ignore")
    assert list(got) == ["2021-03-07", "junk"]


def test_third_trial_defects_of_zones_frames_and_words():
    paris = pandas.Timestamp("2021-03-07 10:00", tz="Europe/Paris")
    new_york = pandas.Timestamp("2021-03-07 10:00", tz="America/New_York")
    # Times of two zones make one column in UTC, or in the zone asked for.
    both = korvane_date.to_datetime([paris, new_york], utc=True)
    assert both.equals(pandas.to_datetime([paris, new_york], utc=True))
    assert list(korvane_date.to_datetime([paris, new_york], tz="Asia/Tokyo").hour) == [18, 0]
    # Without a zone no local time is skipped or repeated: pandas' words for
    # them change nothing, whatever their kind.
    for ambiguous in ("earliest", "infer", [True]):
        assert korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", ambiguous=ambiguous).equals(
            pandas.DatetimeIndex(["2021-03-07"]))
    # Times of one zone alone (and gaps) are a column in that zone.
    later = pandas.Timestamp("2021-03-08 10:00", tz="Europe/Paris")
    column = pandas.Series([paris, None, later], dtype=object)
    assert korvane_date.to_datetime(column).equals(pandas.to_datetime(column))
    # A frame is no column of values: it would be read as its labels.
    frame = pandas.DataFrame({"year": [2021], "month": [3], "day": [7]})
    with pytest.raises(TypeError, match="not a DataFrame: pandas.to_datetime assembles"):
        korvane_date.to_datetime(frame)


def test_year_gives_a_year_less_format_its_year_as_parse_date_s_year_does():
    syslog = ["Feb 28 23:59:59", "Feb 29 00:00:01"]
    # 1900 has no 29 February: the error says where the year came from.
    with pytest.raises(ValueError, match=r"item 1: .*February 1900 has 28 days \(a format "
                                         r"without a year reads the year 1900: give year=\)"):
        korvane_date.to_datetime(syslog, "%b %d %H:%M:%S")
    leap = korvane_date.to_datetime(syslog, "%b %d %H:%M:%S", year=2024)
    assert list(leap.astype(str)) == ["2024-02-28 23:59:59", "2024-02-29 00:00:01"]
    assert (korvane_date.parse_array(syslog, "%b %d %H:%M:%S", year=2024)
            == leap.to_numpy().astype("datetime64[us]")).all()
    with pytest.raises(ValueError, match="February 2023 has 28 days$"):
        korvane_date.to_datetime(syslog, "%b %d %H:%M:%S", year=2023)
    # A format with a year of its own keeps it.
    assert korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", year=2024)[0].year == 2021
    for bad, error in (("2024", TypeError), (0, ValueError), (True, TypeError)):
        with pytest.raises(error):
            korvane_date.to_datetime(syslog, "%b %d %H:%M:%S", year=bad)
