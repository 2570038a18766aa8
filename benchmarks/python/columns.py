#!/usr/bin/python3
"""Nanoseconds a value over a million ISO 8601 texts of 1980-2027 in no
order, per container, best of five: to_datetime over a Series, parse_array
over a list, an object array, an "S" and a "U" array, to_datetime with
tz="Europe/Paris" (and its ratio to the naive call), and with --pandas
pandas.to_datetime(format=). Run it with two builds' PYTHONPATH in turns to
compare them on the same machine.
usage: PYTHONPATH=build/bench/python benchmarks/python/columns.py [--pandas]
"""
import datetime
import random
import sys

import numpy
import pandas

import korvane_date
from offsets import best

ISO = "%Y-%m-%d %H:%M:%S"
COUNT = 1_000_000


def main():
    rng = random.Random(7)
    base = datetime.datetime(1980, 1, 1)
    texts = [(base + datetime.timedelta(seconds=rng.randrange(47 * 365 * 86400))).strftime(ISO)
             for _ in range(COUNT)]
    series = pandas.Series(texts)
    objects = numpy.array(texts, dtype=object)
    columns = [
        ("to_datetime(Series)", lambda: korvane_date.to_datetime(series, ISO)),
        ("parse_array, list", lambda: korvane_date.parse_array(texts, ISO)),
        ("parse_array, object array", lambda: korvane_date.parse_array(objects, ISO)),
    ]
    fixed = numpy.array(texts, dtype="S19")
    wide = numpy.array(texts, dtype="U19")
    columns += [("parse_array, \"S\" array", lambda: korvane_date.parse_array(fixed, ISO)),
                ("parse_array, \"U\" array", lambda: korvane_date.parse_array(wide, ISO))]
    columns.append(("to_datetime(Series), tz=",
                    lambda: korvane_date.to_datetime(series, ISO, tz="Europe/Paris",
                                                     ambiguous="earliest",
                                                     nonexistent="shift_forward")))
    if "--pandas" in sys.argv[1:]:
        columns.append(("pandas.to_datetime(format=)",
                        lambda: pandas.to_datetime(series, format=ISO)))
    expected = korvane_date.parse_array(texts, ISO)
    assert (korvane_date.parse_array(fixed, ISO) == expected).all()
    assert (korvane_date.parse_array(wide, ISO) == expected).all()
    times = {}
    for name, call in columns:
        times[name] = best(call, 5)
        print("%-28s %6.1f ns a value" % (name, times[name] / COUNT * 1e9))
    print("tz=\"Europe/Paris\" takes %.2fx the naive to_datetime"
          % (times["to_datetime(Series), tz="] / times["to_datetime(Series)"]))


if __name__ == "__main__":
    main()
