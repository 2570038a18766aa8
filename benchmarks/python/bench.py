#!/usr/bin/python3
"""korvane_date against the Python parsers people use, paired in one run.

Per call, on one ISO timestamp: korvane_date.strptime, datetime.strptime,
time.strptime, ciso8601.parse_datetime (ISO only), dateutil.parser.isoparse,
arrow.get(text, fmt) and pendulum.from_format(text, fmt). Over N strings (a
million by default), on an ISO format and on a non-ISO one
("%d/%b/%Y:%H:%M:%S"): parse_array (object and fixed-width "S" arrays) and
to_datetime against pandas.to_datetime(format=...) and a list comprehension of
datetime.strptime; parse_array over a list and a "U" array too, and
threads=0 (every core) against threads=1 on the "S" array and the Series; and
the non-ISO column with its month names in capitals, against the usual case.
Every result is checked against datetime.strptime's. The other parsers are
called as black boxes. Prints a table and the ratios, and with --svg draws
the chart.
usage: PYTHONPATH=build/dev/python benchmarks/python/bench.py [--strings N] [--svg FILE]
"""
import argparse
import datetime
import random
import time
import timeit

import numpy
import pandas

import korvane_date

ISO = "%Y-%m-%d %H:%M:%S"
NON_ISO = "%d/%b/%Y:%H:%M:%S"


def best_per_call(function, calls, repeat=5):
    """Seconds per call: the best of `repeat` runs of `calls` calls."""
    return min(timeit.repeat(function, number=calls, repeat=repeat)) / calls


def best_of(function, repeat=3):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        result = function()
        times.append(time.perf_counter() - start)
    return min(times), result


def per_call():
    import arrow
    import ciso8601
    import dateutil.parser
    import pendulum

    text = "2021-03-07 14:05:09"
    expected = datetime.datetime(2021, 3, 7, 14, 5, 9)
    peers = [
        ("korvane_date.strptime", lambda: korvane_date.strptime(text, ISO)),
        ("datetime.strptime", lambda: datetime.datetime.strptime(text, ISO)),
        ("time.strptime", lambda: time.strptime(text, ISO)),
        ("ciso8601 (ISO only)", lambda: ciso8601.parse_datetime(text)),
        ("dateutil isoparse", lambda: dateutil.parser.isoparse(text)),
        ("arrow.get(text, fmt)", lambda: arrow.get(text, "YYYY-MM-DD HH:mm:ss")),
        ("pendulum.from_format", lambda: pendulum.from_format(text, "YYYY-MM-DD HH:mm:ss")),
    ]
    results = []
    for name, call in peers:
        value = call()
        if isinstance(value, time.struct_time):
            value = datetime.datetime(*value[:6])
        value = getattr(value, "naive", lambda: value)() if name.startswith("pendulum") else value
        if hasattr(value, "datetime"):  # arrow
            value = value.datetime
        assert value.replace(tzinfo=None) == expected, (name, value)
        calls = 200_000 if name.startswith(("korvane", "ciso")) else 20_000
        results.append((name, best_per_call(call, calls)))
    return results


def strings(count, fmt, seed):
    rng = random.Random(seed)
    start = datetime.datetime(1980, 1, 1)
    return [(start + datetime.timedelta(seconds=rng.randrange(1_500_000_000))).strftime(fmt)
            for _ in range(count)]


def arrays(count):
    results = []
    for label, fmt in (("ISO", ISO), ("non-ISO", NON_ISO)):
        texts = strings(count, fmt, label)
        objects = numpy.array(texts, dtype=object)
        fixed = numpy.array([t.encode() for t in texts])
        wide = numpy.array(texts, dtype="U")
        series = pandas.Series(texts)
        reference = numpy.array([numpy.datetime64(datetime.datetime.strptime(t, fmt), "us")
                                 for t in texts[:1000]])
        runs = [
            ("parse_array, list", lambda: korvane_date.parse_array(texts, fmt)),
            ("parse_array, object array", lambda: korvane_date.parse_array(objects, fmt)),
            ("parse_array, \"U\" array", lambda: korvane_date.parse_array(wide, fmt)),
            ("parse_array, \"S\" array (GIL released)",
             lambda: korvane_date.parse_array(fixed, fmt)),
            ("parse_array, \"S\" array, threads=0",
             lambda: korvane_date.parse_array(fixed, fmt, threads=0)),
            ("korvane_date.to_datetime(Series)", lambda: korvane_date.to_datetime(series, fmt)),
            ("korvane_date.to_datetime(Series), threads=0",
             lambda: korvane_date.to_datetime(series, fmt, threads=0)),
            ("pandas.to_datetime(format=...)",
             lambda: pandas.to_datetime(series, format=fmt)),
            ("[datetime.strptime(...) for ...]",
             lambda: [datetime.datetime.strptime(t, fmt) for t in texts]),
        ]
        for name, run in runs:
            seconds, result = best_of(run, repeat=1 if "for ..." in name else 3)
            first = numpy.array(result[:1000] if not isinstance(result, pandas.Series)
                                else result.iloc[:1000].to_numpy(), dtype="datetime64[us]")
            assert (first == reference).all(), (label, name)
            results.append((label, name, seconds))
    return results


def chart(calls, runs, svg):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, (left, right) = plt.subplots(1, 2, figsize=(13, 4.8))
    names = [n for n, _ in calls]
    left.barh(names[::-1], [s * 1e6 for _, s in calls][::-1],
              color=["#1f77b4" if n.startswith("korvane") else "#999999" for n in names[::-1]])
    left.set_xscale("log")
    left.set_xlabel("microseconds per call (log scale)")
    left.set_title("One ISO timestamp")
    labels = sorted({name for _, name, _ in runs}, key=[n for _, n, _ in runs].index)
    width = 0.38
    for i, kind in enumerate(("ISO", "non-ISO")):
        values = [next(s for k, n, s in runs if k == kind and n == label) for label in labels]
        right.barh([y + i * width for y in range(len(labels))][::-1], values, height=width,
                   label=kind)
    right.set_yticks([y + width / 2 for y in range(len(labels))][::-1], labels)
    right.set_xscale("log")
    right.set_xlabel("seconds for the whole array (log scale)")
    right.set_title("{:,} strings".format(ARGS.strings))
    right.legend()
    figure.tight_layout()
    figure.savefig(svg, metadata={"Date": None})


def main():
    calls = per_call()
    print("%-40s %12s" % ("one call, ISO", "microseconds"))
    for name, seconds in calls:
        print("%-40s %12.3f" % (name, seconds * 1e6))
    ours = dict(calls)["korvane_date.strptime"]
    print("korvane_date.strptime is %.1fx faster than datetime.strptime"
          % (dict(calls)["datetime.strptime"] / ours))
    runs = arrays(ARGS.strings)
    print()
    print("%-8s %-40s %10s" % ("format", "%d strings" % ARGS.strings, "seconds"))
    for kind, name, seconds in runs:
        print("%-8s %-40s %10.3f" % (kind, name, seconds))
    for kind in ("ISO", "non-ISO"):
        table = {name: seconds for k, name, seconds in runs if k == kind}
        ours = table["parse_array, object array"]
        pandas_time = table["pandas.to_datetime(format=...)"]
        print("%s: parse_array is %.1fx faster than the strptime list comprehension, %.1fx faster "
              "than pandas.to_datetime" % (kind, table["[datetime.strptime(...) for ...]"] / ours,
                                           pandas_time / ours))
        print("%s, against pandas.to_datetime: to_datetime(Series) %.1fx, parse_array on a list "
              "%.1fx, on an \"S\" array %.1fx; a \"U\" array takes %.2fx the \"S\" array's time; "
              "threads=0 is %.2fx threads=1 on the \"S\" array, %.2fx on the Series"
              % (kind, pandas_time / table["korvane_date.to_datetime(Series)"],
                 pandas_time / table["parse_array, list"],
                 pandas_time / table["parse_array, \"S\" array (GIL released)"],
                 table["parse_array, \"U\" array"]
                 / table["parse_array, \"S\" array (GIL released)"],
                 table["parse_array, \"S\" array (GIL released)"]
                 / table["parse_array, \"S\" array, threads=0"],
                 table["korvane_date.to_datetime(Series)"]
                 / table["korvane_date.to_datetime(Series), threads=0"]))
    usual, capitals = capitals_cost(ARGS.strings)
    print("non-ISO, month names in capitals (07/MAR/2021): parse_array on an object array takes "
          "%.2fx the usual case's time (%.3f s against %.3f s): each value fails as written, "
          "then is read folded" % (capitals / usual, capitals, usual))
    if ARGS.svg:
        chart(calls, runs, ARGS.svg)


def capitals_cost(count):
    """The same non-ISO column in the usual case and in capitals, paired."""
    fmt = "%d/%b/%Y:%H:%M:%S"
    start = datetime.datetime(2000, 1, 1)
    texts = [(start + datetime.timedelta(seconds=i * 7919)).strftime(fmt) for i in range(count)]
    usual = numpy.array(texts, dtype=object)
    capitals = numpy.array([t.upper() for t in texts], dtype=object)
    assert (korvane_date.parse_array(capitals[:1000], fmt)
            == korvane_date.parse_array(usual[:1000], fmt)).all()
    return (best_of(lambda: korvane_date.parse_array(usual, fmt))[0],
            best_of(lambda: korvane_date.parse_array(capitals, fmt))[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--strings", type=int, default=1_000_000)
    parser.add_argument("--svg")
    ARGS = parser.parse_args()
    main()
