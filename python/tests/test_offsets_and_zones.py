"""korvane_date over the timestamp layer: fractions, offsets, epochs and
zones, to_datetime as pandas users call it, the defects a first trial found,
and where korvane_date and datetime.strptime differ."""
import datetime
import decimal
import os
import re
import zoneinfo

import numpy
import pandas
import pytest

import korvane_date

DT = datetime.datetime
UTC = datetime.timezone.utc
ISO = "%Y-%m-%dT%H:%M:%S.%f%z"


def tz(hours, minutes=0):
    return datetime.timezone(datetime.timedelta(hours=hours, minutes=minutes))


# (why, text, format, what strptime gives)
STRPTIME = [
    ("%f and %z as datetime reads them", "2021-03-07T14:05:09.123456+01:00", ISO,
     DT(2021, 3, 7, 14, 5, 9, 123456, tz(1))),
    ("%f takes 1 digit", "14:05:09.5", "%H:%M:%S.%f", DT(1900, 1, 1, 14, 5, 9, 500000)),
    ("%f: 7-9 digits are cut to microseconds", "09.123456789", "%S.%f",
     DT(1900, 1, 1, 0, 0, 9, 123456)),
    ("%z: Z is UTC", "2021-03-07T14:05:09Z", "%FT%T%z", DT(2021, 3, 7, 14, 5, 9, tzinfo=UTC)),
    ("%z: z, as RFC 3339 allows", "2021-03-07T14:05:09z", "%FT%T%z",
     DT(2021, 3, 7, 14, 5, 9, tzinfo=UTC)),
    ("%z: -hhmm", "2021-03-07 14:05 -0530", "%F %H:%M %z", DT(2021, 3, 7, 14, 5, tzinfo=tz(-5, -30))),
    ("%z: +hh", "2021-03-07 14:05+09", "%F %H:%M%z", DT(2021, 3, 7, 14, 5, tzinfo=tz(9))),
    ("%Z: GMT is offset zero", "07 Mar 2021 14:05:09 GMT", "%d %b %Y %T %Z",
     DT(2021, 3, 7, 14, 5, 9, tzinfo=UTC)),
    ("%s is an instant in UTC", "1615125909", "%s", DT(2021, 3, 7, 14, 5, 9, tzinfo=UTC)),
    ("%s.%f: the fraction belongs to the number", "-1.25", "%s.%f",
     DT(1969, 12, 31, 23, 59, 58, 750000, tzinfo=UTC)),
    ("%F is %Y-%m-%d", "2021-03-07", "%F", DT(2021, 3, 7)),
    ("%Q: milliseconds since the epoch", "1615125909123", "%Q",
     DT(2021, 3, 7, 14, 5, 9, 123000, tzinfo=UTC)),
]


@pytest.mark.parametrize("why,text,fmt,expected", STRPTIME, ids=[r[0] for r in STRPTIME])
def test_strptime_reads_the_added_directives(why, text, fmt, expected):
    got = korvane_date.strptime(text, fmt)
    assert got == expected and got.tzinfo == expected.tzinfo
    if not any(d in fmt for d in ("%s", "%Q", "%F", "%Z")) and len(text.split(".")[-1]) < 10:
        try:
            assert got == DT.strptime(text, fmt)
        except ValueError:  # datetime takes at most 6 digits of %f
            pass


def test_z_with_an_abbreviation_points_to_tz():
    with pytest.raises(ValueError, match=r"%Z at byte 9 \(UTC, GMT, Z, RFC 2822's EST, .* or a tz database name .*tz="):
        korvane_date.strptime("14:05:09 CET", "%T %Z")


def test_parse_array_unit_ns_keeps_nine_digits_and_offsets_give_utc():
    texts = ["2021-03-07T14:05:09.123456789+01:00", "2021-07-07T14:05:09.000000001Z"]
    ns = korvane_date.parse_array(texts, ISO, unit="ns")
    assert [str(x) for x in ns] == ["2021-03-07T13:05:09.123456789",
                                    "2021-07-07T14:05:09.000000001"]
    us = korvane_date.parse_array(texts, ISO)
    assert str(us[0]) == "2021-03-07T13:05:09.123456"
    with pytest.raises(ValueError, match=r"unit must be one of 'us', 'ns'"):
        korvane_date.parse_array(texts, ISO, unit="s")


def test_to_datetime_offsets():
    texts = ["2021-03-07T14:05:09.123456789+01:00", "2021-07-07T14:05:09+02:00"]
    fmt = "%Y-%m-%dT%H:%M:%S.%f%z"
    texts[1] = "2021-07-07T14:05:09.5+02:00"
    got = korvane_date.to_datetime(pandas.Series(texts), fmt, utc=True)
    assert str(got.dtype) == "datetime64[ns, UTC]"
    assert got[0] == pandas.Timestamp("2021-03-07T13:05:09.123456789Z")
    assert got[1] == pandas.Timestamp("2021-07-07T12:05:09.5Z")
    # One offset: that fixed offset, as pandas gives it.
    one = korvane_date.to_datetime(pandas.Series(texts[:1] * 2), fmt)
    assert one[0].utcoffset() == datetime.timedelta(hours=1)
    assert one[0] == pandas.Timestamp("2021-03-07T14:05:09.123456789+01:00")
    # Several: pandas 2's rule, naming two.
    with pytest.raises(ValueError, match=r"several offsets \(\+01:00 and \+02:00\).*utc=True"):
        korvane_date.to_datetime(texts, fmt)
    # tz= converts the instants.
    paris = korvane_date.to_datetime(texts, fmt, tz="Europe/Paris")
    assert str(paris.dtype) == "datetime64[ns, Europe/Paris]"
    assert paris[1] == pandas.Timestamp("2021-07-07T14:05:09.5+02:00")


def test_to_datetime_takes_what_pandas_takes():
    fmt = "%Y-%m-%d"
    index = pandas.Index(["2021-03-07", None], name="day")
    got = korvane_date.to_datetime(index, fmt)
    assert isinstance(got, pandas.DatetimeIndex) and got.name == "day" and pandas.isna(got[1])
    for values in (["2021-03-07"], ("2021-03-07",), numpy.array(["2021-03-07"])):
        assert list(korvane_date.to_datetime(values, fmt)) == [pandas.Timestamp("2021-03-07")]
    assert korvane_date.to_datetime("2021-03-07", fmt) == pandas.Timestamp("2021-03-07")
    assert korvane_date.to_datetime(None, fmt) is pandas.NaT
    missing = pandas.Series(["2021-03-07", None, float("nan"), numpy.float32("nan"),
                             decimal.Decimal("NaN"), pandas.NA, pandas.NaT], dtype=object)
    got = korvane_date.to_datetime(missing, fmt)
    assert got.notna().tolist() == [True] + [False] * 6
    strings = pandas.Series(["2021-03-07", None], dtype="string")
    assert korvane_date.to_datetime(strings, fmt).isna().tolist() == [False, True]
    # datetime64 values pass through.
    times = pandas.Series(pandas.to_datetime(["2021-03-07 14:05"]), name="t")
    pandas.testing.assert_series_equal(korvane_date.to_datetime(times, fmt), times)
    assert str(korvane_date.to_datetime(times, fmt, utc=True).dtype) == "datetime64[ns, UTC]"


def test_to_datetime_exact_false_finds_the_timestamp():
    texts = ["[2021-03-07 14:05:09] started", "pid 12021-03-07 14:05:09 x"]
    got = korvane_date.to_datetime(texts, "%Y-%m-%d %H:%M:%S", errors="coerce", exact=False)
    assert got[0] == pandas.Timestamp("2021-03-07 14:05:09")
    assert pandas.isna(got[1])  # a match never starts inside a number
    with pytest.raises(ValueError, match=r"does not match format .* anywhere"):
        korvane_date.to_datetime(texts[1:], "%Y-%m-%d %H:%M:%S", exact=False)


def test_bad_words_are_refused():
    for kwargs, pattern in (({"ambiguous": "sometimes"}, "ambiguous must be 'raise', .*, 'infer' "
                             "or an array of bools, not 'sometimes'"),
                            ({"nonexistent": "shift"}, "nonexistent must be 'raise', .* or a "
                             "timedelta, not 'shift'"),
                            ({"tz": "Mars/Olympus"}, r"tz takes UTC, an offset \(\+01:00\) or a zone"),
                            ({"tz": "../../etc/passwd"}, "tz takes UTC, an offset")):
        with pytest.raises(ValueError, match=pattern):
            korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", **kwargs)
    with pytest.raises(TypeError, match="tz must be a zone name"):
        korvane_date.to_datetime(["2021-03-07"], "%Y-%m-%d", tz=object())


def test_tz_takes_a_name_or_a_zoneinfo_or_pytz_zone():
    import zoneinfo

    pytz = pytest.importorskip("pytz")
    for zone in ("Europe/Paris", zoneinfo.ZoneInfo("Europe/Paris"), pytz.timezone("Europe/Paris"),
                 "+01:00"):
        got = korvane_date.to_datetime(["2021-03-07 14:05"], "%Y-%m-%d %H:%M", tz=zone)
        assert got[0] == pandas.Timestamp("2021-03-07 14:05+01:00")


class _SummerFive(datetime.tzinfo):
    """A tzinfo of its own, with a misleading .zone: only its utcoffset counts."""
    zone = "Europe/Paris"

    def utcoffset(self, dt):
        return datetime.timedelta(hours=5 if dt is not None and dt.month > 6 else 4)

    def dst(self, dt):
        return datetime.timedelta(0)

    def tzname(self, dt):
        return "S5"


def test_tz_takes_every_tzinfo_pandas_takes():
    from dateutil import tz as dateutil_tz
    pytz = pytest.importorskip("pytz")
    texts = pandas.Series(["2021-01-07 10:00", "2021-08-07 10:00"], index=[3, 4], name="t")
    fmt = "%Y-%m-%d %H:%M"
    naive = pandas.to_datetime(texts, format=fmt)
    for tz in (dateutil_tz.gettz("Europe/Paris"), dateutil_tz.tzutc(),
               dateutil_tz.tzoffset("X", 3600), dateutil_tz.tzlocal(), pytz.FixedOffset(90),
               datetime.timezone(datetime.timedelta(hours=1, microseconds=5)), _SummerFive()):
        ours = korvane_date.to_datetime(texts, fmt, tz=tz)
        assert ours.equals(naive.dt.tz_localize(tz)), tz
        assert list(korvane_date.to_datetime(list(texts), fmt, tz=tz)) == list(ours)
        assert korvane_date.to_datetime(texts[3], fmt, tz=tz) == ours[3]


# (why, texts, ambiguous, nonexistent): pandas' own words, placed as tz_localize places them.
PANDAS_WORDS = [
    ("ambiguous='infer' from the order", ["2021-10-31 01:30", "2021-10-31 02:30",
                                          "2021-10-31 02:30", "2021-10-31 03:30"], "infer", "raise"),
    ("one bool a value", ["2021-10-31 02:30", "2021-10-31 02:30"], numpy.array([True, False]),
     "raise"),
    ("nonexistent= a timedelta", ["2021-03-28 02:30"], "raise", datetime.timedelta(hours=1)),
    ("a pandas Timedelta", ["2021-03-28 02:40"], "raise", pandas.Timedelta("30min")),
]


@pytest.mark.parametrize("why,texts,ambiguous,nonexistent", PANDAS_WORDS,
                         ids=[r[0] for r in PANDAS_WORDS])
def test_pandas_words_for_clock_changes(why, texts, ambiguous, nonexistent):
    fmt = "%Y-%m-%d %H:%M"
    ours = korvane_date.to_datetime(texts, fmt, tz="Europe/Paris", ambiguous=ambiguous,
                                    nonexistent=nonexistent)
    theirs = pandas.to_datetime(texts, format=fmt).tz_localize(
        "Europe/Paris", ambiguous=ambiguous, nonexistent=nonexistent)
    assert ours.equals(theirs)


ZONES = ["Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Europe/Dublin",
         "Europe/London", "America/Santiago"]


def _local_times_around_transitions(zone):
    """Naive local times around every clock change of 1970-2037 in zone: just
    before, inside and just after each gap or overlap; with each, the UTC
    instant of its change."""
    hours = pandas.date_range("1970-01-01", "2038-01-01", freq="30min", tz="UTC")
    local = hours.tz_convert(zone)
    offsets = (local.tz_localize(None) - hours.tz_localize(None)).total_seconds().to_numpy()
    changes = numpy.nonzero(numpy.diff(offsets))[0]
    texts, instants = [], []
    for i in changes:
        change = hours[i + 1]
        low, high = sorted((offsets[i], offsets[i + 1]))
        wall = change.tz_localize(None) + pandas.Timedelta(seconds=low)
        span = int(high - low)
        for delta in (-3601, -1, 0, 1, span // 2, span - 1, span, span + 1, span + 3600):
            texts.append((wall + pandas.Timedelta(seconds=delta)).strftime("%Y-%m-%d %H:%M:%S"))
            instants.append(change)
    return texts, pandas.Series(pandas.DatetimeIndex(instants).tz_convert(zone)), len(changes)


@pytest.mark.parametrize("zone", ZONES)
def test_tz_equals_tz_localize_over_every_transition(zone):
    texts, changes_at, changes = _local_times_around_transitions(zone)
    assert changes > 20
    fmt = "%Y-%m-%d %H:%M:%S"
    naive = pandas.to_datetime(pandas.Series(texts), format=fmt)

    def ours(ambiguous, nonexistent):
        return korvane_date.to_datetime(pandas.Series(texts), fmt, tz=zone, ambiguous=ambiguous,
                                        nonexistent=nonexistent)

    pandas.testing.assert_series_equal(
        ours("NaT", "NaT"), naive.dt.tz_localize(zone, ambiguous="NaT", nonexistent="NaT"))
    # A skipped time shifts to the change, or to the nanosecond before it.
    # pandas 1.5 agrees in Paris, New York and Santiago; in London, Dublin
    # and Lord Howe it shifts forward past the change.
    skipped = ours("NaT", "NaT").isna() & ours("earliest", "NaT").isna()
    for nonexistent, expected in (("shift_forward", changes_at),
                                  ("shift_backward", changes_at - pandas.Timedelta(1, "ns"))):
        got = ours("NaT", nonexistent)
        pandas.testing.assert_series_equal(got[skipped], expected[skipped], check_names=False)
        theirs = naive.dt.tz_localize(zone, ambiguous="NaT", nonexistent=nonexistent)
        pandas.testing.assert_series_equal(got[~skipped], theirs[~skipped])
        if zone not in ("Australia/Lord_Howe", "Europe/Dublin", "Europe/London"):
            pandas.testing.assert_series_equal(got, theirs)
        elif nonexistent == "shift_forward":
            later = (theirs[skipped] > got[skipped]).mean()
            assert later > (0.9 if zone != "Australia/Lord_Howe" else 0.8), (zone, later)
    # pandas names the two times of an overlap by daylight saving, which
    # Dublin's winter has; earliest and latest are the two instants.
    dst = naive.dt.tz_localize(zone, ambiguous=numpy.ones(len(texts), bool), nonexistent="NaT")
    std = naive.dt.tz_localize(zone, ambiguous=numpy.zeros(len(texts), bool), nonexistent="NaT")
    earliest = dst.where(dst.isna() | (dst <= std), std)
    latest = dst.where(dst.isna() | (dst >= std), std)
    pandas.testing.assert_series_equal(ours("earliest", "NaT"), earliest)
    pandas.testing.assert_series_equal(ours("latest", "NaT"), latest)
    # "raise" raises for both, as tz_localize does.
    repeated = [t for t, a, b in zip(texts, earliest, latest) if a != b and pandas.notna(a)]
    gap = [t for t, s in zip(texts, skipped) if s]
    for text, why in ((repeated[0], "ambiguous"), (gap[0], "no local time")):
        with pytest.raises(ValueError, match=why):
            korvane_date.to_datetime([text], fmt, tz=zone, errors="coerce")


# Defects a first trial found, each a row: (why, call, exception, pattern).
T = type("T", (tuple,), {"__len__": lambda self: 3})
DEFECTS = [
    ("a __len__ that lies neither crashes nor drops items",
     lambda: korvane_date.parse_array(T(("2021",)), "%Y", errors="coerce"), None,
     ["2021-01-01T00:00:00.000000"]),
    ("a lone surrogate names the item",
     lambda: korvane_date.parse_array(["2021\ud800"], "%Y"), ValueError,
     r"item 0: an item is not valid Unicode"),
    ("a NUL inside a numpy string is refused as in a list",
     lambda: korvane_date.parse_array(numpy.array(["2021\x00junk"]), "%Y"), ValueError,
     r"item 0: an item contains a NUL character"),
    ("a NUL inside a numpy bytes string too",
     lambda: korvane_date.parse_array(numpy.array([b"2021\x00junk"]), "%Y"), ValueError,
     r"item 0: an item contains a NUL character"),
    ("one str is no array of values",
     lambda: korvane_date.parse_array("2021-03-07", "%Y"), TypeError,
     r"values must be a list, tuple or array of texts, not one str"),
]


@pytest.mark.parametrize("why,call,exception,expected", DEFECTS, ids=[r[0] for r in DEFECTS])
def test_defects_of_the_first_trial(why, call, exception, expected):
    if exception is None:
        assert [str(x) for x in call()] == expected
    else:
        with pytest.raises(exception, match=expected):
            call()


def test_docstrings_version_and_help():
    assert "TypeError" in korvane_date.parse_array.__doc__
    assert "%U or %W with a weekday: that day of that week" in korvane_date.__doc__
    assert re.fullmatch(r"\d+\.\d+\.\d+", korvane_date.__version__)
    project = open(os.path.join(os.path.dirname(__file__), "..", "pyproject.toml")).read()
    assert 'version = "%s"' % korvane_date.__version__ in project


# Where korvane_date and datetime.strptime (Python 3.11) differ:
# (why, text, format, ours, datetime's); an exception class where one raises.
DIFFERENCES = [
    ("non-ASCII digits", "\u0662\u0660\u0662\u0661", "%Y", ValueError, DT(2021, 1, 1)),
    ("a space matches no blank too", "2021-03-0714:05", "%Y-%m-%d %H:%M", DT(2021, 3, 7, 14, 5),
     ValueError),
    ("%p needs a 12-hour %I", "13 PM", "%H %p", ValueError, DT(1900, 1, 1, 13)),
    ("one-digit %y", "5", "%y", DT(2005, 1, 1), ValueError),
    ("%m %d win over %j", "2021 03 07 001", "%Y %m %d %j", DT(2021, 3, 7), DT(2021, 1, 1)),
    ("%j 366 of a common year", "2021 366", "%Y %j", ValueError, DT(2022, 1, 1)),
    ("%Y takes 1 to 4 digits", "21", "%Y", DT(21, 1, 1), ValueError),
    ("%f takes up to 9 digits", "09.1234567", "%S.%f", DT(1900, 1, 1, 0, 0, 9, 123456), ValueError),
    ("%Z alone gives an aware time", "14:05 UTC", "%H:%M %Z", DT(1900, 1, 1, 14, 5, tzinfo=UTC),
     DT(1900, 1, 1, 14, 5)),
    ("%z takes z and +hh", "+01 z", "%z z", DT(1900, 1, 1, tzinfo=tz(1)), ValueError),
    ("%Z with a zone name", "2010-01-01 12:00 US/Pacific", "%Y-%m-%d %H:%M %Z",
     DT(2010, 1, 1, 12, tzinfo=zoneinfo.ZoneInfo("US/Pacific")), ValueError),
    ("%c is %m/%d/%y %H:%M:%S", "03/07/21 14:05:09", "%c", DT(2021, 3, 7, 14, 5, 9), ValueError),
    ("%p with no hour adds 12 hours", "Mar PM", "%b %p", DT(1900, 3, 1, 12), DT(1900, 3, 1)),
    ("a lone surrogate", "2021\ud800", "%Y\ud800", ValueError, DT(2021, 1, 1)),
    ("a number takes no leading blank", " 7/03/2021", "%d/%m/%Y", ValueError, DT(2021, 3, 7)),
    ("U+00A0 is no white space", "2021-03-07\u00a014:05", "%Y-%m-%d %H:%M", ValueError,
     DT(2021, 3, 7, 14, 5)),
    # Each number as long as its bounds allow, never shortened to let the next one fit.
    ("unpadded adjacent numbers", "346", "%H%M%S", ValueError, DT(1900, 1, 1, 3, 4, 6)),
]


@pytest.mark.parametrize("why,text,fmt,ours,theirs", DIFFERENCES, ids=[r[0] for r in DIFFERENCES])
def test_differences_from_datetime_strptime(why, text, fmt, ours, theirs):
    for call, expected in ((korvane_date.strptime, ours), (DT.strptime, theirs)):
        if isinstance(expected, type):
            with pytest.raises(expected):
                call(text, fmt)
        else:
            assert call(text, fmt) == expected


def test_ctrl_c_stops_a_long_parse_array():
    """SIGINT sent while a fixed-width array is parsed ends the call with
    KeyboardInterrupt before the array is done. Where the signal comes late
    (a busy machine), the array doubles and the test tries again."""
    import signal
    import threading

    fmt = "%Y-%m-%d %H:%M:%S"
    count = 2_000_000
    for _ in range(4):
        texts = numpy.array(["2021-03-07 14:05:09"] * count, dtype="S")
        entered = threading.Event()
        sender = threading.Thread(
            target=lambda: (entered.wait(), __import__("time").sleep(0.01),
                            os.kill(os.getpid(), signal.SIGINT)))
        sender.start()
        finished = False
        try:
            entered.set()
            korvane_date.parse_array(texts, fmt)
            finished = True
            sender.join()
            __import__("time").sleep(0.05)  # the late signal lands here
        except KeyboardInterrupt:
            pass
        sender.join()
        if not finished:
            return
        count *= 2
    pytest.fail("the parse always ended before the signal came")


def test_pandas_exception_classes_so_code_written_for_pandas_catches_ours():
    import pytz
    rows = [
        (["3000-01-01"], "%Y-%m-%d", {}, pandas.errors.OutOfBoundsDatetime),
        (["2021-10-31 02:30"], "%Y-%m-%d %H:%M", {"tz": "Europe/Paris"},
         pytz.exceptions.AmbiguousTimeError),
        (["2021-03-28 02:30"], "%Y-%m-%d %H:%M", {"tz": "Europe/Paris"},
         pytz.exceptions.NonExistentTimeError),
    ]
    for values, fmt, words, pandas_class in rows:
        with pytest.raises(pandas_class) as ours:
            korvane_date.to_datetime(values, fmt, **words)
        assert isinstance(ours.value, ValueError) and "item 0" in str(ours.value)
        with pytest.raises(pandas_class):
            # pandas raises the same class for the same value.
            localized = pandas.to_datetime(values, format=fmt)
            if "tz" in words:
                localized.tz_localize(words["tz"])


def test_digits_written_as_a_float_under_yyyymmdd_as_pandas_reads_them():
    for values in (["19801222.0"], [19801222.0], numpy.array([19801222.0, numpy.nan])):
        ours = korvane_date.to_datetime(values, "%Y%m%d")
        assert ours.equals(pandas.to_datetime(values, format="%Y%m%d")), values
    # Only %Y%m%d's eight digits: elsewhere a fraction is text left over.
    with pytest.raises(ValueError, match="unconverted data remains"):
        korvane_date.to_datetime(["1980122.0"], "%Y%m%d")


def test_pandas_to_datetime_replaced_by_ours_still_gives_pandas_own_offset_zone(monkeypatch):
    # As a program that adopts korvane_date does: our fixed-offset zone must
    # not come from pandas.to_datetime, which is then ours again.
    own = pandas.to_datetime(["2021-03-07 14:05:09+02:00"], format="%Y-%m-%d %H:%M:%S%z").tz
    monkeypatch.setattr(korvane_date, "_FIXED_OFFSETS", {})
    monkeypatch.setattr(pandas, "to_datetime", korvane_date.to_datetime)
    for fmt in ("%Y-%m-%d %H:%M:%S%z", None):
        times = pandas.to_datetime(["2021-03-07 14:05:09+02:00"] * 2, format=fmt)
        assert times.tz == own and str(times[0]) == "2021-03-07 14:05:09+02:00"


def test_tz_an_offset_with_seconds_keeps_them_in_the_zone():
    # The instant takes the seconds, and so must the zone it shows in:
    # 00:00 stays 00:00, not 23:59:45 of a zone cut to the minute.
    for tz, seconds in (("+05:30:15", 19815), ("-053015", -19815)):
        times = korvane_date.to_datetime(["2021-03-07 00:00:00"], "%Y-%m-%d %H:%M:%S", tz=tz)
        assert str(times[0]).startswith("2021-03-07 00:00:00")
        assert times.tz.utcoffset(None) == datetime.timedelta(seconds=seconds)
