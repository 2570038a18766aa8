"""The C ABI's parse against the two front ends over the same layer: for each
FORMAT and text, korvane_ts_parse gives the instant korvane_date's
parse_array gives (or refuses where it refuses), and the instant parse-date
prints with --epoch wherever parse-date reads the text as a date that exists.

Run by CTest with the shared library, the tool and the module's build folder:
    front_door_parity.py LIBRARY PARSE_DATE PYTHON_BUILD_DIR
"""
import ctypes
import subprocess
import sys
from decimal import Decimal

CASES = [
    # (format, text, why the row is here)
    ("%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123+01:00", "ISO 8601 with a fraction and an offset"),
    ("%Y-%m-%dT%H:%M:%S%z", "2021-03-07T14:05:09Z", "Z as the offset"),
    ("%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09", "a local time, read as UTC"),
    ("%d/%b/%Y:%H:%M:%S %z", "07/Mar/2021:14:05:09 -0500", "the common log format"),
    ("%a, %d %b %Y %H:%M:%S %z", "Sun, 07 Mar 2021 14:05:09 +0000", "RFC 2822"),
    ("%s", "1615122309", "epoch seconds"),
    ("%s.%f", "-1.25", "an epoch below zero with its fraction"),
    ("%Q", "1615122309123456", "epoch microseconds"),
    ("%G-W%V-%u", "2021-W09-7", "an ISO week date"),
    ("%Y %j", "2021 066", "a day of the year"),
    ("%m/%d/%y %I:%M:%S %p", "03/07/21 02:05:09 PM", "a two-digit year and a 12-hour clock"),
    ("%Y-%m-%dT%H:%M:%S.%f", "2021-03-07T14:05:09.123456789", "nine digits of fraction"),
    ("%Y-%m-%d %H:%M:%S %Z", "2021-03-07 14:05:09 UTC", "a zone word"),
    ("%Y-%m-%d %H:%M:%S %Z", "2021-07-07 14:05:09 PDT", "RFC 2822's name of an offset"),
    ("%Y-%m-%d", "2021-02-29", "no 29 February in 2021"),
    ("%Y-%m-%d", "2021-13-01", "no month 13"),
    ("%Y-%m-%dT%H:%M%z", "2021-03-07T14:05+24:00", "an offset of a day"),
    ("%H:%M:%S", "23:59:60", "a leap second"),
]


class Result(ctypes.Structure):
    _fields_ = [("nanoseconds", ctypes.c_int64), ("seconds", ctypes.c_int64),
                ("subsecond", ctypes.c_uint32), ("offset", ctypes.c_int32),
                ("has_offset", ctypes.c_int32)] + [
        (name, ctypes.c_int32) for name in
        ("year", "month", "day", "hour", "minute", "second", "weekday", "yearday")] + [
        ("fraction", ctypes.c_uint32), ("fraction_digits", ctypes.c_int32),
        ("begin", ctypes.c_uint64), ("end", ctypes.c_uint64),
        ("zone_name_begin", ctypes.c_uint64), ("zone_name_length", ctypes.c_uint64)]


class Error(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int32), ("reserved", ctypes.c_uint32),
                ("offset", ctypes.c_uint64), ("message", ctypes.c_char * 240)]


def public_parse(library, fmt, text):
    """(nanoseconds, None) or (None, reason)."""
    f = fmt.encode()
    error = Error()
    compiled = library.korvane_ts_format_compile(f, len(f), ctypes.byref(error))
    if not compiled:
        return None, error.message.decode()
    data = text.encode()
    result = Result()
    status = library.korvane_ts_parse(compiled, data, len(data), None, ctypes.byref(result),
                                      ctypes.byref(error))
    library.korvane_ts_format_free(compiled)
    return (result.nanoseconds, None) if status == 0 else (None, error.message.decode())


def module_parse(korvane_date, fmt, text):
    try:
        return int(korvane_date.parse_array([text], fmt, unit="ns").astype("int64")[0]), None
    except ValueError as e:
        return None, str(e)


def tool_parse(tool, fmt, text):
    run = subprocess.run([tool, "--epoch", "--", fmt, text], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    return int(Decimal(run.stdout.strip()) * 10 ** 9)


def main():
    library_path, tool, python_dir = sys.argv[1:4]
    sys.path.insert(0, python_dir)
    import korvane_date
    library = ctypes.CDLL(library_path)
    library.korvane_ts_format_compile.restype = ctypes.c_void_p
    library.korvane_ts_format_compile.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p]
    library.korvane_ts_parse.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                         ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    library.korvane_ts_format_free.argtypes = [ctypes.c_void_p]
    failures = []
    for fmt, text, why in CASES:
        public, public_why = public_parse(library, fmt, text)
        module, module_why = module_parse(korvane_date, fmt, text)
        if public != module:
            failures.append("%s %r (%s): C ABI %s (%s), korvane_date %s (%s)"
                            % (fmt, text, why, public, public_why, module, module_why))
            continue
        # parse-date rolls a date past its month's end over, as timegm does:
        # compared only where the C ABI reads a time.
        if public is not None:
            printed = tool_parse(tool, fmt, text)
            if printed != public:
                failures.append("%s %r (%s): C ABI %s, parse-date %s" % (fmt, text, why, public, printed))
    for failure in failures:
        print(failure)
    print("%d cases, %d differ" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
