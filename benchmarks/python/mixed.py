"""korvane_date.to_datetime without a format on a Series mixing two shapes
of one kind, every second value of each, against each shape alone and
against pandas.to_datetime without a format, paired in one run, best of
three: nanoseconds a value, and the mixed column's time over the slower
shape's alone. Each mixed result is first checked against the two shapes
parsed apart with their formats.

usage: mixed.py [--strings N]   (default 1,000,000; pandas is timed on a
hundredth of the shapes that are not ISO 8601 and scaled)"""
import argparse
import datetime
import random

import numpy
import pandas

import korvane_date
from offsets import best

PAIRS = [
    # What str() of pandas' times writes: with a fraction and without.
    ("ISO 8601, with and without a fraction", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M:%S.%f", 1),
    # A date column where some rows carry a time.
    ("ISO 8601 dates and times", "%Y-%m-%d", "%Y-%m-%d %H:%M:%S", 1),
    ("US 12-hour and US dates", "%m/%d/%Y %I:%M:%S %p", "%m/%d/%Y", 100),
]


def texts_of(fmt, count, rng):
    base = datetime.datetime(1980, 1, 1)
    return [(base + datetime.timedelta(seconds=rng.randrange(47 * 365 * 86400),
                                       microseconds=rng.randrange(1, 1000000))).strftime(fmt)
            for _ in range(count)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--strings", type=int, default=1_000_000)
    count = parser.parse_args().strings
    rng = random.Random(11)
    print("%-40s %9s %9s %9s %12s %9s" % ("shapes", "first", "second", "mixed", "mixed/slower",
                                           "pandas"))
    for name, one, two, share in PAIRS:
        first = texts_of(one, count, rng)
        second = texts_of(two, count, rng)
        mixed = [a if k % 2 == 0 else b for k, (a, b) in enumerate(zip(first, second))]
        series = {key: pandas.Series(values) for key, values in
                  (("first", first), ("second", second), ("mixed", mixed))}
        expected = numpy.where(numpy.arange(count) % 2 == 0,
                               korvane_date.to_datetime(first, one).asi8,
                               korvane_date.to_datetime(second, two).asi8)
        got = korvane_date.to_datetime(series["mixed"])
        assert (got.to_numpy().view("int64") == expected).all(), name
        ns = {key: best(lambda s=s: korvane_date.to_datetime(s)) / count * 1e9
              for key, s in series.items()}
        # pandas reads other shapes than ISO 8601 through dateutil, value by
        # value: timed on a hundredth of them.
        part = series["mixed"][:max(1, count // share)]
        theirs = best(lambda: pandas.to_datetime(part)) / len(part) * 1e9
        print("%-40s %9.1f %9.1f %9.1f %11.2fx %9.1f" % (
            name, ns["first"], ns["second"], ns["mixed"],
            ns["mixed"] / max(ns["first"], ns["second"]), theirs))


if __name__ == "__main__":
    main()
