"""korvane_date.to_datetime without a format, paired in one run: against
the same call with the format given, and against pandas.to_datetime
without a format (pandas 1.5.3 reads ISO 8601 with its own parser and the
rest through dateutil, value by value), on a Series of ISO 8601, RFC 2822,
US 12-hour and access-log (CLF) timestamps. Each result is checked against
the one with the format given before anything is timed.

usage: detect.py [--strings N]   (default 1,000,000; pandas is timed on a
hundredth of the non-ISO shapes and scaled, as it takes tens of seconds per
million)"""
import argparse
import datetime
import random
import time
import warnings

import pandas

import korvane_date

SHAPES = [
    ("ISO 8601", "%Y-%m-%d %H:%M:%S", 1),
    ("RFC 2822", "%a, %d %b %Y %H:%M:%S %z", 100),
    ("US 12-hour", "%m/%d/%Y %I:%M:%S %p", 100),
    ("CLF", "%d/%b/%Y:%H:%M:%S %z", None),
]


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--strings", type=int, default=1_000_000)
    count = parser.parse_args().strings
    rng = random.Random(1)
    base = datetime.datetime(2021, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
    moments = [base + datetime.timedelta(seconds=rng.randrange(365 * 86400)) for _ in range(count)]
    print("%d values a shape; best of three, the calls of a shape in turns" % count)
    for name, fmt, pandas_share in SHAPES:
        values = pandas.Series([m.strftime(fmt) for m in moments])
        given = korvane_date.to_datetime(values, fmt)
        assert korvane_date.to_datetime(values).equals(given), name
        few = values[: count // pandas_share] if pandas_share else None
        ours, with_format, theirs = [], [], []
        for _ in range(3):
            ours.append(timed(lambda: korvane_date.to_datetime(values)))
            with_format.append(timed(lambda: korvane_date.to_datetime(values, fmt)))
            if few is not None:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    theirs.append(timed(lambda: pandas.to_datetime(few)) * pandas_share)
        line = "%-11s without a format %7.1f ns a value, %.3fx the call with it" % (
            name, min(ours) / count * 1e9, min(ours) / min(with_format))
        if theirs:
            line += "; pandas without a format %9.1f ns, %6.1fx ours" % (
                min(theirs) / count * 1e9, min(theirs) / min(ours))
        else:
            line += "; pandas cannot read it without a format"
        print(line)


if __name__ == "__main__":
    main()
