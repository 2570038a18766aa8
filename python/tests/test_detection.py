"""to_datetime and parse_array without a format: the format found from the
layer's table of shapes, as docs/python.md lists it."""
import os
import re
import warnings

import numpy
import pandas
import pytest

import korvane_date

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def documented_rows():
    """(FORMAT, example) of each row of the table in docs/python.md."""
    with open(os.path.join(ROOT, "docs", "python.md")) as f:
        section = f.read().split("## Without a format", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"^\| `(.+?)` \| `(.+?)` \|", section, re.M)


ROWS = documented_rows()
# Rows whose example pandas 1.5.3 reads otherwise, and why (docs/python.md says it).
PANDAS_READS_OTHERWISE = {
    "%d.%m.%Y %H:%M:%S": "month first unless dayfirst=True",
    "%y%m%d %H:%M:%S": "as 2007-03-21",
    "%y/%m/%d %H:%M:%S": "year last, as 2009-06-17",
    "%Y-%m-%d-%H-%M-%S": "as 21:00 at an offset of -10:00",
}


def test_the_docs_list_every_row_of_the_table_in_order():
    assert [fmt for fmt, _ in ROWS] == [row[0] for row in korvane_date._native.log_shapes()]


@pytest.mark.parametrize("fmt,example", ROWS)
def test_each_rows_example_is_found_and_read_as_its_format_reads_it(fmt, example):
    assert korvane_date.detect([example]) == [(fmt, 1)]
    found = korvane_date.to_datetime([example])
    given = korvane_date.to_datetime([example], fmt)
    assert found.equals(given) and str(found.dtype) == str(given.dtype)
    assert (korvane_date.parse_array([example]) == korvane_date.parse_array([example], fmt)).all()


@pytest.mark.parametrize("fmt,example", ROWS)
def test_pandas_without_a_format_reads_each_example_the_same_or_the_docs_say_why(fmt, example):
    ours = korvane_date.to_datetime([example])
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            theirs = pandas.to_datetime([example])
    except (ValueError, OverflowError):
        return  # pandas does not read it: the docs name these rows
    same = str(theirs.dtype) == str(ours.dtype) and (theirs.asi8 == ours.asi8).all()
    assert same == (fmt not in PANDAS_READS_OTHERWISE), (theirs, ours)


def test_values_once_read_at_a_wrong_instant_are_read_right_or_refused():
    # (values, the FORMAT found, or None where detection refuses)
    cases = [
        (["17/06/09 20:10:40"], "%y/%m/%d %H:%M:%S"),  # was %Y/%m/%d: the year 17
        (["03/25/21,09:38:19"], "%m/%d/%y,%H:%M:%S"),
        (["22 22:25:22.532"], None),  # was klog's %m%d: 1900-02-02
        (["2012-025T10:22:40,672"], "%Y-%jT%H:%M:%S,%f"),
        (["@4000000060448f5b1d3a5c2c"], "%@"),
    ]
    for values, fmt in cases:
        if fmt is None:
            with pytest.raises(ValueError, match="no FORMAT of the table"):
                korvane_date.detect(values)
        else:
            assert korvane_date.detect(values) == [(fmt, 1)], values
    times = korvane_date.to_datetime(["2021-03-07 14:05:09.123 PDT", "2021-03-07 14:05:09.123 EST"],
                                     utc=True)
    assert list(times) == [pandas.Timestamp("2021-03-07 21:05:09.123", tz="UTC"),
                           pandas.Timestamp("2021-03-07 19:05:09.123", tz="UTC")]
    with pytest.raises(ValueError, match=r"ends in 'CET', a zone's abbreviation.*tz="):
        korvane_date.to_datetime(["2021-03-07 14:05:09.123 CET"])
    # As epochs are (%s, %Q): the instant, with no zone.
    assert korvane_date.to_datetime(["@4000000060448f5b1d3a5c2c"])[0] == pandas.Timestamp(
        "2021-03-07 08:31:13.490363948")


def test_day_and_month():
    # (values, dayfirst, the day read)
    cases = [
        (["03/07/2021"], False, "2021-03-07"),
        (["03/07/2021"], True, "2021-07-03"),
        # A value over 12 decides, whatever dayfirst says.
        (["03/07/2021", "25/12/2021"], False, "2021-07-03"),
        (["03/07/2021 14:05:09", "12/25/2021 00:00:00"], True, "2021-03-07"),
    ]
    for values, dayfirst, day in cases:
        times = korvane_date.to_datetime(values, dayfirst=dayfirst)
        assert str(times[0].date()) == day, (values, dayfirst)


def test_series_index_arrays_and_missing_values_keep_their_shape():
    series = pandas.Series(["2021-03-07 14:05:09", None, "NaT", "", "2021-03-08 00:00:00"],
                           index=list("abcde"), name="ts")
    times = korvane_date.to_datetime(series)
    assert list(times.index) == list("abcde") and times.name == "ts"
    assert times.isna().tolist() == [False, True, True, True, False]
    assert korvane_date.detect(series) == [("%Y-%m-%d %H:%M:%S", 2)]
    for values in (numpy.array([b"2021-03-07T14:05"]), numpy.array(["2021-03-07T14:05"])):
        assert korvane_date.parse_array(values)[0] == numpy.datetime64("2021-03-07T14:05")
    assert korvane_date.to_datetime("07/Mar/2021:14:05:09 +0100") == pandas.Timestamp(
        "2021-03-07 13:05:09", tz="UTC")
    # Nothing but missing values: NaT, as pandas gives, and nothing to detect.
    assert korvane_date.to_datetime([None, "NaT"]).isna().all()
    assert korvane_date.detect([None, float("nan")]) == []


def test_what_fits_no_row_or_two_shapes_is_an_error_naming_a_value():
    with pytest.raises(ValueError, match=r"no FORMAT of the table of timestamp shapes reads "
                                         r"'nope', the first of the 2 values looked at"):
        korvane_date.to_datetime(["nope", "2021"])
    with pytest.raises(TypeError):
        korvane_date.detect({"2021-03-07": 1})


def test_a_column_in_two_shapes_of_one_kind_is_read_in_both():
    # str() of each of pandas' times: a fraction only where there is one.
    written = pandas.Series([str(t) for t in pandas.to_datetime(
        ["2021-03-07 14:05:09", "2021-03-07 14:05:09.5", None, "2021-03-08"])])
    assert korvane_date.detect(written) == [("%Y-%m-%d %H:%M:%S", 2),
                                            ("%Y-%m-%d %H:%M:%S.%f", 1)]
    times = korvane_date.to_datetime(written)
    assert times.equals(pandas.Series(pandas.to_datetime(written)))
    assert pandas.DatetimeIndex(korvane_date.parse_array(written.to_numpy())).equals(
        pandas.DatetimeIndex(times))
    # A value that fits neither is named by its place in the column, with the first FORMAT;
    # local times among offsets, or day-first among month-first dates, are such values.
    cases = [
        (["2021-03-07 14:05:09", "2021-03-07 14:05:09.5", "x"], "item 2: time data 'x'"),
        (["2021-03-07T14:05:09+01:00", "2021-03-07T14:05:09+01:00", "2021-03-07T14:05:09"],
         "item 2: time data '2021-03-07T14:05:09' does not match format '%Y-%m-%dT%H:%M:%S%z'"),
        (["12/25/2021", "12/24/2021", "25/12/2021"], "item 2: time data '25/12/2021'"),
    ]
    for values, message in cases:
        with pytest.raises(ValueError, match=re.escape(message)):
            korvane_date.to_datetime(values)
        assert korvane_date.to_datetime(values, errors="coerce").isna().tolist() == [
            False, False, True]
    with pytest.raises(TypeError):
        korvane_date.detect("2021-03-07")


def test_two_rows_that_read_alike_but_differently_decide_nothing(monkeypatch):
    # No two rows of the table do so today; a table that had them must not choose.
    rows = (("%Y-%m-%d", "a", -1), ("%Y-%d-%m", "b", -1))
    monkeypatch.setattr(korvane_date._detection, "_shapes", rows)
    with pytest.raises(ValueError, match=r"the values fit both '%Y-%m-%d' and '%Y-%d-%m', which "
                                         r"read '2021-03-07' as different times"):
        korvane_date.to_datetime(["2021-03-07"])


def test_coerce_covers_values_no_shape_reads():
    # As pandas gives them: each NaT, none raised; a Series keeps its index.
    values = ["", None, "n/a", "junk"]
    assert korvane_date.to_datetime(values, errors="coerce").equals(
        pandas.to_datetime(values, errors="coerce"))
    series = pandas.Series(["n/a", "junk"], index=[3, 4], name="x")
    assert korvane_date.to_datetime(series, errors="coerce").equals(
        pandas.to_datetime(series, errors="coerce"))
    with pytest.raises(ValueError, match="no FORMAT of the table"):
        korvane_date.to_datetime(values)


def test_a_shape_the_sample_missed_is_looked_for_among_the_values_left():
    # Every other value: a sample taking each second one sees one shape only.
    texts = ["2021-03-07 14:05:09.5" if i % 2 == 0 else "2021-03-07 14:05:09"
             for i in range(2000)]
    series = pandas.Series(texts)
    assert korvane_date.to_datetime(series).equals(pandas.to_datetime(series))
    assert (korvane_date.parse_array(texts) ==
            pandas.to_datetime(series).to_numpy().astype("datetime64[us]")).all()
    # The second look keeps the rule: no day-first value in a month-first column.
    with pytest.raises(ValueError, match=r"item 1500: time data '25/12/2021'"):
        korvane_date.to_datetime(["01/02/2021"] * 1500 + ["25/12/2021"])
