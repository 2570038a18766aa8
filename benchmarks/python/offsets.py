"""korvane_date on offsets and zones, paired in one run: to_datetime over
ISO timestamps with a fraction and two offsets (summer and winter) with
utc=True, against our own naive parse of the same strings and against
pandas.to_datetime(format=..., utc=True); tz="Europe/Paris" over the naive
strings; strptime with %z against datetime.strptime.

usage: offsets.py [--strings N]   (default 1,000,000; pandas is timed on a
tenth of them and scaled, as it takes seconds per million)"""
import argparse
import datetime
import random
import time

import pandas

import korvane_date


def best(call, repeat=3):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--strings", type=int, default=1_000_000)
    count = parser.parse_args().strings
    rng = random.Random(1)
    base = datetime.datetime(2021, 1, 1)
    naive, offsets = [], []
    for _ in range(count):
        t = base + datetime.timedelta(seconds=rng.randrange(365 * 86400),
                                      microseconds=rng.randrange(10**6))
        naive.append(t.strftime("%Y-%m-%dT%H:%M:%S.%f"))
        offsets.append(naive[-1] + ("+02:00" if 4 <= t.month <= 9 else "+01:00"))
    naive, offsets = pandas.Series(naive), pandas.Series(offsets)
    fmt = "%Y-%m-%dT%H:%M:%S.%f"
    ours_naive = best(lambda: korvane_date.to_datetime(naive, fmt))
    ours_utc = best(lambda: korvane_date.to_datetime(offsets, fmt + "%z", utc=True))
    ours_tz = best(lambda: korvane_date.to_datetime(naive, fmt, tz="Europe/Paris",
                                                    ambiguous="earliest",
                                                    nonexistent="shift_forward"))
    tenth = offsets[:max(count // 10, 1)]
    theirs_utc = best(lambda: pandas.to_datetime(tenth, format=fmt + "%z", utc=True), 1) * (
        count / len(tenth))
    text, zoned = offsets[0], fmt + "%z"
    calls = max(count // 5, 1)
    ours_one = best(lambda: [korvane_date.strptime(text, zoned) for _ in range(calls)])
    theirs_one = best(lambda: [datetime.datetime.strptime(text, zoned)
                               for _ in range(calls // 10 or 1)], 1) * 10
    print("%d strings" % count)
    print("to_datetime naive ISO:              %.3f s" % ours_naive)
    print("to_datetime %%z, utc=True:           %.3f s (%.2fx our naive parse)"
          % (ours_utc, ours_utc / ours_naive))
    print("pandas.to_datetime %%z, utc=True:    %.3f s (%.0fx ours)"
          % (theirs_utc, theirs_utc / ours_utc))
    print("to_datetime tz='Europe/Paris':      %.3f s (%.2fx our naive parse)"
          % (ours_tz, ours_tz / ours_naive))
    print("strptime %%z: %.3f us a call; datetime.strptime %.2f us (%.0fx)"
          % (ours_one / calls * 1e6, theirs_one / calls * 1e6, theirs_one / ours_one))


if __name__ == "__main__":
    main()
