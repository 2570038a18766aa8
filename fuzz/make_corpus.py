#!/usr/bin/env python3
"""Writes the seed corpus: real-world formats with timestamps, and every
directive under every modifier. Each file is FORMAT, a NUL byte, INPUT."""
import hashlib
import pathlib

REAL_WORLD = [
    ("%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09"),
    ("%Y-%m-%dT%H:%M:%S", "2021-03-07T14:05:09"),
    ("%Y%m%d%H%M%S", "20210307140509"),
    ("%a, %d %b %Y %H:%M:%S", "Sun, 07 Mar 2021 14:05:09"),
    ("%a, %d %b %Y %H:%M:%S GMT", "Sunday, 07 March 2021 14:05:09 GMT"),
    ("%d/%b/%Y:%H:%M:%S", "07/Mar/2021:14:05:09 +0000"),
    ("%b %e %H:%M:%S", "Mar  7 14:05:09"),
    ("%m/%d/%y %I:%M:%S %p", "03/07/21 02:05:09 PM"),
    ("%A, %B %d, %Y", "Sunday, March 07, 2021"),
    ("%c", "03/07/21 14:05:09"),
    ("%D %T", "03/07/21 14:05:09"),
    ("%x %X", "12/31/99 23:59:61"),
    ("%r", "12:00:00 AM"),
    ("%R", "23:59"),
    ("%j %Y", "366 2020"),
    ("%C%y-%m", "2021-03"),
    ("%y %Y %y", "19 1850 05"),
    ("%C %D", "18 03/07/21"),
    ("%Y %U %W %w", "2021 09 10 0"),
    ("%H %p", "11 AM"),
    ("%n%t%Y", " \t\n2021"),
    ("%%%Y%%", "%2021%"),
    ("", "anything"),
    ("%", ""),
    ("%E", "x"),
    ("%EOy", "21"),
]

SAMPLES = {
    "%": "%", "a": "Wednesday", "A": "Thu", "b": "September", "B": "Sept", "h": "May",
    "C": "20", "c": "03/07/21 14:05:09", "D": "03/07/21", "d": "31", "e": "7", "H": "23",
    "I": "12", "j": "366", "k": "0", "l": "1", "M": "59", "m": "12", "n": " \t", "p": "PM",
    "R": "14:05", "r": "11:10:30 PM", "S": "61", "T": "14:05:09", "t": "\n", "U": "53",
    "W": "0", "w": "6", "X": "14:05:09", "x": "03/07/21", "Y": "9999", "y": "68",
    "F": "2021-03-07", "z": "+0000", "Z": "UTC", "s": "0", "G": "2021", "P": "pm",
}


def main():
    out = pathlib.Path(__file__).resolve().parent / "corpus"
    out.mkdir(exist_ok=True)
    seeds = list(REAL_WORLD)
    for conversion, sample in SAMPLES.items():
        for modifier in ("", "E", "O"):
            seeds.append((f"%{modifier}{conversion}", sample))
    for fmt, text in seeds:
        data = fmt.encode("latin-1") + b"\0" + text.encode("latin-1")
        (out / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)
    print(f"{len(seeds)} seeds in {out}")


if __name__ == "__main__":
    main()
