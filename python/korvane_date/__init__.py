"""strptime-style parsing at C speed, with korvane-module-date's exact rules.

    >>> import korvane_date
    >>> korvane_date.strptime("2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S")
    datetime.datetime(2021, 3, 7, 14, 5, 9)

- strptime(text, format): one str or bytes to a datetime.datetime.
- parse(text, format): the library's raw record (Fields) and where the match
  stopped, left-over text included.
- parse_array(values, format, errors="raise"): a list, tuple or numpy array of
  str or bytes to a numpy datetime64[us] array; the GIL is released over
  fixed-width numpy string arrays (dtype "S" or "U").
- to_datetime(series, format, errors="raise"): a pandas Series to a
  datetime64[ns] Series with the same index and name; in a Dask DataFrame,
  ddf["ts"].map_partitions(korvane_date.to_datetime, format, meta=...).

The format language is the library's: %Y %y %C %m %d %e %j %H %k %I %l %M %S
%p %w %a %A %b %B %h %U %W %n %t %D %x %T %X %R %r %c %%, with E and O
modifiers where the library takes them. Numbers take at most as many digits
as their largest value has; names are English and case-sensitive; %p (AM or
PM) must end the text; %y reads 69-99 as 19xx and 00-68 as 20xx. Unlike
datetime.strptime, a format the library cannot match ever (%F, %z, %f)
raises ValueError at once.
"""
from collections import namedtuple

from . import _native
from ._native import strptime

__all__ = ["Fields", "strptime", "parse", "parse_array", "to_datetime"]

Fields = namedtuple(
    "Fields",
    "tm_sec tm_min tm_hour tm_mday tm_mon tm_year tm_wday tm_yday tm_isdst",
)
Fields.__doc__ = """The nine fields of a tm record as the library leaves them: tm_mon counts
from 0, tm_year from 1900, tm_yday from 0; None for each field the format
does not store (tm_isdst always)."""

_ERRORS = ("raise", "coerce")
# datetime64[ns] holds 1677-09-21T00:12:43.145224192 to 2262-04-11T23:47:16.854775807.
_NS_MIN_US = -9223372036854775
_NS_MAX_US = 9223372036854775
_NAT = -(2**63)


def parse(text, format):
    """The library's raw result for text (str or bytes) and format: (Fields, end).

    end is where the match stopped (characters for str, bytes for bytes), so
    text[end:] is what was left over, which is not an error here. Every parse
    starts from 1900-01-01 00:00:00 (tm_mday 1, all else 0). Raises ValueError,
    naming the byte where the match failed, when the text does not fit.
    """
    values, end = _native.parse(text, format)
    return Fields(*values), end


def _check_errors(errors):
    if errors not in _ERRORS:
        raise ValueError("errors must be 'raise' or 'coerce', not %r" % (errors,))


def parse_array(values, format, errors="raise"):
    """Parse each of values (a list, tuple or numpy array of str or bytes; numpy
    dtypes object, "U" and "S") into a numpy datetime64[us] array.

    Each item must match all of format, as strptime asks. errors="raise" raises
    ValueError for the first item that does not, naming it; errors="coerce"
    gives NaT for it. None and NaN are NaT either way. Fixed-width numpy string
    arrays are parsed with the GIL released, so threads parse in parallel.
    """
    _check_errors(errors)
    return _native.parse_array(values, format, errors == "coerce").view("datetime64[us]")


def to_datetime(series, format, errors="raise"):
    """A pandas Series of str or bytes to a datetime64[ns] Series with the same
    index and name, as pandas.to_datetime(series, format=format) gives.

    errors as for parse_array; a time outside what datetime64[ns] holds
    (before 1677-09-21 or after 2262-04-11) fails like one that does not match.
    The same function serves one partition of a Dask DataFrame:
    ddf["ts"].map_partitions(korvane_date.to_datetime, format, meta=(name, "datetime64[ns]")).
    """
    import numpy
    import pandas

    _check_errors(errors)
    micro = _native.parse_array(series.to_numpy(), format, errors == "coerce")
    out_of_range = (micro != _NAT) & ((micro < _NS_MIN_US) | (micro > _NS_MAX_US))
    if out_of_range.any():
        if errors == "raise":
            index = int(numpy.argmax(out_of_range))
            raise ValueError("item %d: time data %r is out of the range of datetime64[ns]"
                             % (index, series.iloc[index]))
        micro[out_of_range] = _NAT
    nanos = numpy.where(micro == _NAT, _NAT, micro * 1000)
    return pandas.Series(nanos.view("datetime64[ns]"), index=series.index, name=series.name)
