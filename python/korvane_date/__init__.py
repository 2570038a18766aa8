"""strptime-style parsing at C speed, with korvane-module-date's exact rules.

    >>> import korvane_date
    >>> korvane_date.strptime("2021-03-07 14:05:09", "%Y-%m-%d %H:%M:%S")
    datetime.datetime(2021, 3, 7, 14, 5, 9)
    >>> korvane_date.strptime("2021-03-07T14:05:09.5+01:00", "%Y-%m-%dT%H:%M:%S.%f%z")
    datetime.datetime(2021, 3, 7, 14, 5, 9, 500000, tzinfo=datetime.timezone(datetime.timedelta(seconds=3600)))

- strptime(text, format): one str or bytes to a datetime.datetime.
- parse(text, format): the library's raw record (Fields) and where the match
  stopped, left-over text included.
- parse_array(values, format=None, errors="raise", unit="us", threads=1): a list,
  tuple or numpy array of str or bytes to a numpy datetime64 array; the GIL
  is released over fixed-width numpy string arrays (dtype "S" or "U"), and
  threads=0 shares a large input over every core.
- to_datetime(arg, format=None, errors="raise", utc=False, tz=None,
  ambiguous="raise", nonexistent="raise", exact=True, threads=1,
  dayfirst=False): pandas' words, over a
  Series, Index, list, tuple, array or one value; in a Dask DataFrame,
  ddf["ts"].map_partitions(korvane_date.to_datetime, format, meta=...).
- detect(values, dayfirst=False): the FORMAT that parse_array and
  to_datetime use when none is given, found in a table of timestamp shapes
  (ISO 8601 and RFC 3339 in their forms, RFC 2822, US 12-hour, access logs,
  syslog, epochs...) from a sample of the values.

The format language is the library's: %Y %y %C %m %d %e %j %H %k %I %l %M %S
%p %w %a %A %b %B %h %U %W %n %t %D %x %T %X %R %r %c %%, with E and O
modifiers where the library takes them. Numbers take at most as many digits
as their largest value has; names are English, read in any case, as are AM/PM
and the format's letters, also where they touch ("marx" under "%bx" is March
and an x); %p may be followed by text or come before its
hour; %y reads 69-99 as 19xx and 00-68 as 20xx; %c is %m/%d/%y %H:%M:%S.
Added to it, as datetime.strptime reads them:
- %f: 1 to 9 digits of a second (a datetime keeps 6, cut; unit="ns" keeps 9);
- %z: Z, +hh, +hhmm, +hh:mm, +hhmmss or +hh:mm:ss (and .ffffff), under 24:00;
- %Z: UTC, GMT, UT or Z; EST EDT CST CDT MST MDT PST PDT as RFC 2822's
  offsets; or a tz database name (US/Pacific: the time is local there);
  other abbreviations name no single offset: use tz=;
- %U or %W with a weekday: that day of that week; %G %V %u: an ISO week date;
- %s: seconds since the epoch, optionally negative;
- %@: a TAI64N label, @ and 24 hexadecimal digits, as tai64nlocal reads it
  (the label less 2^62 + 10);
- %Q: an epoch in seconds, milliseconds, microseconds or nanoseconds (10,
  13, 16 or 19 digits);
- %F: %Y-%m-%d.
A format the parser can never match (%q, %Ed) raises ValueError at once.
"""
import datetime
import re
from collections import namedtuple

from . import _detection, _native
from ._native import strptime

__all__ = ["Fields", "strptime", "parse", "parse_array", "to_datetime", "detect", "__version__"]
__version__ = "0.0.0"

Fields = namedtuple(
    "Fields",
    "tm_sec tm_min tm_hour tm_mday tm_mon tm_year tm_wday tm_yday tm_isdst",
)
Fields.__doc__ = """The nine fields of a tm record as the library leaves them: tm_mon counts
from 0, tm_year from 1900, tm_yday from 0; None for each field the format
does not store (tm_isdst always)."""

_ERRORS = ("raise", "coerce")
_UNITS = ("us", "ns")
# The rules' codes, as the native module takes them.
_AMBIGUOUS = {"raise": 0, "NaT": 1, "earliest": 2, "latest": 3}
_NONEXISTENT = {"raise": 0, "NaT": 1, "shift_forward": 4, "shift_backward": 5}


def _year_of(year):
    """year= checked: None, or an int of a datetime's years."""
    if year is None:
        return None
    if isinstance(year, bool) or not isinstance(year, int):
        raise TypeError("year must be an int, not %r" % (year,))
    if not 1 <= year <= 9999:
        raise ValueError("year must be 1 to 9999, not %d" % year)
    return year


def _rule_of(rules, word):
    """The parse's rule for one of pandas' words; "raise" for the words that
    are pandas' own to apply (ambiguous="infer", an array of bools, a
    timedelta), which reach the parse only where no tz= places the times."""
    return rules[word] if isinstance(word, str) and word in rules else 0


def parse(text, format):
    """The library's raw result for text (str or bytes) and format: (Fields, end).

    end is where the match stopped (characters for str, bytes for bytes), so
    text[end:] is what was left over, which is not an error here. Every parse
    starts from 1900-01-01 00:00:00 (tm_mday 1, all else 0). Raises ValueError,
    naming the byte where the match failed, when the text does not fit.
    """
    values, end = _native.parse(text, format)
    return Fields(*values), end


def _choose(name, value, allowed):
    if value not in allowed:
        raise ValueError("%s must be one of %s, not %r"
                         % (name, ", ".join(repr(a) for a in allowed), value))


_MISSING = []


def _missing():
    """pandas' missing-value singletons, NA and NaT, checked by identity;
    looked up once."""
    if not _MISSING:
        try:
            import pandas
        except ImportError:  # pragma: no cover - numpy alone
            return (None, None)
        _MISSING.append((pandas.NA, pandas.NaT))
    return _MISSING[0]


# The result's dtype by unit, made once: a dtype named by its text is
# parsed at each call.
_UNIT_DTYPES = {}


def _unit_dtype(unit):
    dtype = _UNIT_DTYPES.get(unit)
    if dtype is None:
        import numpy
        dtype = _UNIT_DTYPES[unit] = numpy.dtype("datetime64[%s]" % unit)
    return dtype


# What a format is when there is no text to find one in: anything, since
# nothing is parsed.
_ANY_FORMAT = "%Y-%m-%dT%H:%M:%S"


def detect(values, dayfirst=False):
    """The FORMAT parse_array and to_datetime use for values given without
    one, and how many of the sampled values it reads: [(FORMAT, count)], or
    [] when there is no text among them.

    Up to 1,000 values spread over the input are tried against every row of
    the timestamp layer's table of shapes (the table parse-date's --detect
    uses, listed in docs/python.md); the row that reads the most wins. A day
    and month both 12 or under are month first, as pandas reads them,
    unless dayfirst=True. Raises ValueError when no row reads any sampled
    value, or when two rows read as many but give different times.
    """
    import pandas

    if isinstance(values, (pandas.Series, pandas.Index)):
        values = values.to_numpy()
    elif not hasattr(values, "__getitem__") or isinstance(values, (str, bytes, dict)):
        raise TypeError("detect takes a list, tuple, array, Index or Series of values, not %s"
                        % type(values).__name__)
    return _detection.detect(values, dayfirst)


def _detected_formats(values, dayfirst):
    found = _detection.detect(values, dayfirst)
    return [format for format, _ in found] or [_ANY_FORMAT]


def _parse_column(values, formats, coerce, *rest, again=None):
    """_native.parse_array over `values` with the first of `formats` that
    reads each value (formats a column found mixed, all of one kind), in
    one native pass. `again`, for formats that were found rather than
    given: the formats that read values none of them reads (a shape the
    sample missed), or []."""
    if isinstance(formats, (str, bytes)):
        return _native.parse_array(values, formats, coerce, *rest)
    formats = tuple(formats)
    one = formats[0] if len(formats) == 1 else formats
    if again is None:
        return _native.parse_array(values, one, coerce, *rest)
    if not coerce:
        # The usual column, read by the formats found: one pass, and another
        # look only once a value fails.
        try:
            return _native.parse_array(values, one, False, *rest)
        except ValueError:
            pass
    # A first stretch of the column is read alone first, and the shapes of
    # the values it leaves join before the whole column is read: a column
    # alternating two shapes, which a sample of every second value sees as
    # one, is then read in one pass, each value by the first that reads it.
    # (A column no longer than the stretch is its own.)
    probe = values[:_PROBE]
    unread = _native.parse_array(probe, one, True, *rest, True)[3] if len(values) > _PROBE else ()
    if len(unread):
        formats += tuple(f for f in again(_items(probe, unread), list(formats))
                         if f not in formats)
        one = formats[0] if len(formats) == 1 else formats
    ticks, first, other, failed = _native.parse_array(values, one, True, *rest, True)
    if len(failed):
        # Another look, once, at the values no format found reads.
        left = _items(values, failed)
        more = tuple(f for f in again(left, list(formats)) if f not in formats)
        if more:
            part, part_first, part_other, unread = _native.parse_array(
                left, more[0] if len(more) == 1 else more, True, *rest, True)
            ticks[failed] = part
            if first is None:
                first, other = part_first, part_other
            elif other is None and part_first is not None and part_first != first:
                other = part_first
            failed = failed[unread]
    if len(failed) and not coerce:
        try:
            _native.parse_array([values[int(failed[0])]], formats[0], False, *rest)
        except ValueError as error:
            # Named by its place in the column, not in the list of one.
            raise type(error)(re.sub(r"^item 0:", "item %d:" % failed[0], str(error))) from None
    return ticks, first, other


# How many values of a column found to fail are read before the rest.
_PROBE = 4096


def _items(values, at):
    """The values at the positions `at` (an int array), as a list or array."""
    import numpy
    if isinstance(values, numpy.ndarray):
        return values[at]
    return [values[i] for i in at.tolist()]


def _look_again(dayfirst):
    """For _parse_column: the table's formats for the values left, of the
    kind of those found first, and never the day-first twin of a
    month-first one found (or the other way round); none where no shape
    reads them."""
    def formats(left, found):
        try:
            more = [format for format, _ in _detection.detect(left, dayfirst)]
        except ValueError:
            return []
        rows = _detection.shapes()
        row_of = {row[0]: i for i, row in enumerate(rows)}
        twins = {rows[row_of[f]][2] for f in found if f in row_of}
        kind = _detection.kind_of(found[0])
        return [f for f in more if row_of.get(f, -1) not in twins
                and _detection.kind_of(f) == kind]
    return formats


def parse_array(values, format=None, errors="raise", unit="us", *, threads=1, dayfirst=False,
                year=None):
    """Parse each of values (a list, tuple or numpy array of str or bytes; numpy
    dtypes object, "U" and "S") into a numpy datetime64 array of unit "us"
    (the default) or "ns", which keeps all nine digits of %f.

    Each item must match all of format, as strptime asks. errors="raise" raises
    ValueError for the first item that does not, naming it; errors="coerce"
    gives NaT for it. None, NaN, pandas.NA and NaT are NaT either way; any
    other item that is no str or bytes raises TypeError (NaT under "coerce").
    With %z, %Z or %s the values are UTC instants. One str or bytes is no array
    of values: TypeError. Fixed-width numpy string arrays are parsed with the
    GIL released, so Python threads parse in parallel; Ctrl-C stops a long
    parse.

    threads: native threads that share a large input (1, the default; 0 for
    every core), with the GIL released. Lists, tuples and object arrays are
    read in place; with more than one thread, each of their items is held
    (a reference, 8 bytes an item) for the call, and items other than an
    ASCII str, a bytes or a missing value are read afterwards with the GIL.

    format=None: the format is found as detect(values, dayfirst) finds it; a
    column mixing shapes of one kind is read in one pass, each value by the
    first shape found that reads it.

    year: the year of a format that reads none (%b %d %H:%M:%S), 1 to 9999;
    1900, as strptime reads such a text, when not given.
    """
    if errors not in _ERRORS:
        _choose("errors", errors, _ERRORS)
    if unit not in _UNITS:
        _choose("unit", unit, _UNITS)
    if isinstance(format, str) and year is None:
        # One format: straight to the parse, which a call on a few values
        # would otherwise spend most of its time reaching.
        ticks = _native.parse_array(values, format, errors == "coerce", unit == "ns", True,
                                    None, 0, 0, _missing(), threads, None)[0]
        return ticks.view(_unit_dtype(unit))
    formats = format if format is not None else _detected_formats(values, dayfirst)
    ticks, _, _ = _parse_column(values, formats, errors == "coerce", unit == "ns", True,
                                None, 0, 0, _missing(), threads, _year_of(year),
                                again=None if format is not None else _look_again(dayfirst))
    return ticks.view(_unit_dtype(unit))


# A tz korvane_date cannot name to its zone database: its times are placed
# by pandas' tz_localize, through the tzinfo's own utcoffset.
_THROUGH_PANDAS = object()


def _zone_name(tz):
    """The name the native layer takes for tz: a str, UTC or a fixed offset (as
    "+05:30"), a zoneinfo, pytz or dateutil zone of the zone folder; for any
    other tzinfo, _THROUGH_PANDAS."""
    if isinstance(tz, str):
        if "\0" in tz:
            raise ValueError("tz %r is no zone name: it holds a NUL" % (tz,))
        # pandas takes UTC in any case.
        return "UTC" if tz.upper() == "UTC" else tz
    import datetime
    if not isinstance(tz, datetime.tzinfo):
        raise TypeError("tz must be a zone name such as 'Europe/Paris' or a tzinfo, not %r"
                        % (tz,))
    if tz is datetime.timezone.utc:
        return "UTC"
    fixed = isinstance(tz, datetime.timezone)
    name = None
    kind = type(tz).__module__.split(".")[0]
    if kind == "zoneinfo":
        name = tz.key
    elif kind == "pytz":
        # pytz.utc's zone is "UTC"; a FixedOffset has none, and a fixed offset.
        name = getattr(tz, "zone", None)
        fixed = name is None and type(tz).__name__ == "_FixedOffset"
    elif kind == "dateutil":
        kind_name = type(tz).__name__
        fixed = kind_name in ("tzoffset", "tzutc")
        path = getattr(tz, "_filename", None)
        if kind_name == "tzfile" and isinstance(path, str) and "zoneinfo/" in path:
            name = path.rsplit("zoneinfo/", 1)[1]
    if fixed:
        offset = tz.utcoffset(None)
        if offset % datetime.timedelta(seconds=1) or abs(offset) >= datetime.timedelta(days=1):
            return _THROUGH_PANDAS
        return _offset_name(int(offset.total_seconds()))
    if isinstance(name, str) and name:
        return name
    return _THROUGH_PANDAS


def _pandas_ambiguous(ambiguous, count):
    """Our word for a repeated time in pandas' tz_localize's words."""
    import numpy
    if isinstance(ambiguous, str) and ambiguous in ("earliest", "latest"):
        # pandas' True is the time in daylight saving: the earlier one.
        return numpy.full(count, ambiguous == "earliest")
    return ambiguous


def _localize(times, tz, ambiguous, nonexistent):
    """Naive times placed in tz by pandas (aware ones converted), with our words."""
    if times.tz is not None:
        return times.tz_convert(tz)
    return times.tz_localize(tz, ambiguous=_pandas_ambiguous(ambiguous, len(times)),
                             nonexistent=nonexistent)


try:
    from pytz.exceptions import AmbiguousTimeError as _PytzAmbiguous
    from pytz.exceptions import NonExistentTimeError as _PytzNonExistent
except ImportError:  # pragma: no cover - pandas installs pytz
    _PytzAmbiguous = _PytzNonExistent = Exception


class AmbiguousTimeError(ValueError, _PytzAmbiguous):
    """A local time a clock change repeats, under ambiguous="raise": the class
    pandas' tz_localize raises (pytz's), and a ValueError."""


class NonExistentTimeError(ValueError, _PytzNonExistent):
    """A local time a clock change skips, under nonexistent="raise": the class
    pandas' tz_localize raises (pytz's), and a ValueError."""


_ERRORS_SET = []


def _use_pandas_errors(pandas):
    """A time out of datetime64[ns]'s range raises pandas' OutOfBoundsDatetime,
    as pandas does; set once, when to_datetime first runs."""
    if not _ERRORS_SET:
        _native._set_error_classes(pandas.errors.OutOfBoundsDatetime, AmbiguousTimeError,
                                   NonExistentTimeError)
        _ERRORS_SET.append(True)


_DIGITS_ONLY = re.compile(r"(?:%[YmdHMSjy])+")
_OFFSET_WITH_SECONDS = re.compile(r"([+-])(\d\d):?(\d\d):?(\d\d)")


def _offset_with_seconds(name):
    """The seconds east of UTC of a zone name that is an offset with seconds
    ("+05:30:15"), or None for any other name."""
    match = _OFFSET_WITH_SECONDS.fullmatch(name) if isinstance(name, str) else None
    if match is None or match.group(4) == "00":
        return None
    sign, hours, minutes, seconds = match.groups()
    return (-1 if sign == "-" else 1) * (int(hours) * 3600 + int(minutes) * 60 + int(seconds))


_DIRECTIVE = re.compile(r"%[EO]?(.)")


def _week_without_day(format):
    """Whether `format` has %W or %U but no weekday to name a day of it."""
    conversions = set(_DIRECTIVE.findall(format.replace("%%", "")))
    return bool(conversions & set("WU")) and not conversions & set("aAwu")

_FIXED_OFFSETS = {}


def _pandas_fixed_offset(seconds):
    """The tz object the installed pandas makes for a text with this offset (pytz.FixedOffset
    under pandas 1.5, datetime.timezone under 2), so that our results concatenate with its
    own; asked of pandas once per offset."""
    zone = _FIXED_OFFSETS.get(seconds)
    if zone is None and seconds % 60:
        # pandas' own object drops the seconds (and pandas 1.5 moves the
        # instant with them): a datetime.timezone keeps them.
        zone = _FIXED_OFFSETS[seconds] = datetime.timezone(datetime.timedelta(seconds=seconds))
    if zone is None:
        import pandas
        # pandas' Timestamp reads the text itself: no call of
        # pandas.to_datetime, which a program may have replaced with ours.
        zone = pandas.Timestamp("2000-01-01 00:00" + _offset_name(seconds)).tz
        _FIXED_OFFSETS[seconds] = zone
    return zone


def _times_among_texts(values, format, errors, utc, tz, ambiguous, nonexistent, exact, threads,
                       year):
    """The texts parsed and the times already among them kept, as a
    DatetimeIndex; None when no item is a time. A naive time is as a naive
    text is (local in tz=, UTC with utc=True); an aware one needs utc=True or
    tz=, as texts with several offsets do."""
    import datetime

    import numpy
    import pandas
    at = [i for i, v in enumerate(values) if isinstance(v, (datetime.date, numpy.datetime64))]
    if not at:
        return None
    texts = list(values)
    for i in at:
        texts[i] = None
    parsed = to_datetime(texts, format, errors, utc=utc, tz=tz, ambiguous=ambiguous,
                         nonexistent=nonexistent, exact=exact, threads=threads, year=year)
    stamps = [pandas.Timestamp(values[i]) for i in at]
    if (utc or tz is not None) and all(stamp.tz is not None for stamp in stamps):
        # Times of several zones make one column only in one zone: UTC
        # first, then the zone asked for.
        stamps = [stamp.tz_convert("UTC") for stamp in stamps]
    kept = pandas.DatetimeIndex(stamps)
    if kept.tz is None:
        if utc:
            kept = kept.tz_localize("UTC")
        elif tz is not None:
            kept = _localize(kept, tz, ambiguous, nonexistent)
        elif parsed.tz is not None:
            raise ValueError("item %d: a time without a zone among texts with offsets: pass "
                             "utc=True or tz=" % at[0])
    elif utc or tz is not None:
        kept = kept.tz_convert("UTC" if utc else tz)
    elif not any(text is not None and not _detection.missing_item(text, (pandas.NA, pandas.NaT))
                 for text in texts):
        # Times alone (and missing values): their zone is the column's.
        ticks = numpy.full(len(values), numpy.iinfo(numpy.int64).min, dtype=numpy.int64)
        ticks[at] = kept.asi8
        return pandas.DatetimeIndex(pandas.arrays.DatetimeArray(ticks, dtype=kept.dtype))
    elif parsed.tz is None or str(parsed.tz) != str(kept.tz):
        raise ValueError("item %d: a time in %s among texts %s: pass utc=True or tz="
                         % (at[0], kept.tz, "without one" if parsed.tz is None
                            else "in " + str(parsed.tz)))
    ticks = parsed.asi8.copy()
    ticks[at] = kept.asi8
    return pandas.DatetimeIndex(pandas.arrays.DatetimeArray(ticks.view("datetime64[ns]")
                                                            if parsed.tz is None else ticks,
                                                            dtype=parsed.dtype))


def _is_integer(value):
    import numpy
    return isinstance(value, (int, numpy.integer)) and not isinstance(value, bool)


def _integers_among_texts(values):
    """Whether a list's values are integers, texts and missing values, with
    at least one integer."""
    import pandas
    missing = (pandas.NA, pandas.NaT)
    return any(_is_integer(v) for v in values) and all(
        _is_integer(v) or isinstance(v, str) or _detection.missing_item(v, missing)
        for v in values)


_EIGHT_DIGITS_AS_FLOAT = re.compile(r"(\d{8})\.\d*")


def _all_floats(values):
    import numpy
    if isinstance(values, numpy.ndarray):
        return values.dtype.kind == "f"
    return bool(values) and all(isinstance(v, (float, numpy.floating)) for v in values)


def _float_digits(values):
    """The values with "19801222.0" written as "19801222", or None when no
    value is written so."""
    changed = False
    result = []
    for value in values:
        match = _EIGHT_DIGITS_AS_FLOAT.fullmatch(value) if isinstance(value, str) else None
        if match is not None:
            value = match.group(1)
            changed = True
        result.append(value)
    return result if changed else None


def _zone_label(offset_or_zone):
    if isinstance(offset_or_zone, str):
        return offset_or_zone
    return _offset_name(offset_or_zone)


def _offset_name(seconds):
    sign = "-" if seconds < 0 else "+"
    minutes, second = divmod(abs(seconds), 60)
    name = "%s%02d:%02d" % (sign, minutes // 60, minutes % 60)
    return name + (":%02d" % second if second else "")


def to_datetime(arg, format=None, errors="raise", *, utc=False, tz=None, ambiguous="raise",
                nonexistent="raise", exact=True, threads=1, dayfirst=False, year=None):
    """Texts to pandas times, as pandas.to_datetime(arg, format=format) reads
    them, with pandas' words.

    arg: a Series (the result keeps its index and name), an Index or a list,
    tuple or numpy array (a DatetimeIndex), or one value (a Timestamp, or NaT).
    Values already datetime64 pass through. None, NaN (of any float or
    Decimal), pandas.NA and NaT are NaT, so a "string" Series with gaps works.

    - errors: "raise" (ValueError naming the first item that fails),
      "coerce" (NaT for it) or "ignore" (the input back unchanged when one
      fails, as pandas 1.5 gives it: a Series or one value as it is, other
      inputs as an Index of objects). A time outside datetime64[ns] (1677-09-21 to
      2262-04-11) fails like one that does not match.
    - Offsets (%z, %Z): utc=True gives datetime64[ns, UTC]; otherwise one
      offset in all values gives that fixed offset, and several raise
      ValueError naming two of them. %s gives UTC instants, naive unless
      utc=True or tz=.
    - tz="Europe/Paris": naive texts are local times there and the result is
      in that zone; with offsets, the instants are converted to it.
      ambiguous="raise", "NaT", "earliest" or "latest" says what a time a
      clock change repeats means; nonexistent="raise", "NaT",
      "shift_forward" or "shift_backward" what a skipped one does, as
      tz_localize has them ("raise" raises whatever errors says).
    - exact=False finds the timestamp anywhere in the text; by default the
      format must match all of it.
    - Nanoseconds of %f are kept.
    - threads: native threads that share a large input, as parse_array
      takes them.
    - format=None: found as detect(values, dayfirst) finds it, from a
      sample of the values; dayfirst=True reads a day and month both 12 or
      under day first. A column mixing shapes of one kind is read in one
      pass, each value by the first shape found that reads it.
    - year: the year of a format that reads none (syslog's %b %d %H:%M:%S),
      as parse-date's --year gives it; 1900 otherwise, as strptime reads
      such a text, whose 29 February is then no date.

        >>> korvane_date.to_datetime(["2021-10-31 02:30"], "%Y-%m-%d %H:%M",
        ...                          tz="Europe/Paris", ambiguous="earliest")
        DatetimeIndex(['2021-10-31 02:30:00+02:00'], dtype='datetime64[ns, Europe/Paris]', freq=None)

    The same function serves one partition of a Dask DataFrame:
    ddf["ts"].map_partitions(korvane_date.to_datetime, format, meta=(name, "datetime64[ns]")).
    """
    import datetime

    import numpy
    import pandas

    _use_pandas_errors(pandas)
    _choose("errors", errors, _ERRORS + ("ignore",))
    # pandas' words our parse does not place by itself (ambiguous="infer" or
    # one bool a value, nonexistent= a timedelta, a tzinfo with no zone
    # name) are pandas' own: the times are parsed naive and localized by it.
    by_pandas = False
    if not (isinstance(ambiguous, str) and ambiguous in _AMBIGUOUS):
        if not (isinstance(ambiguous, str) and ambiguous == "infer") and not (
                hasattr(ambiguous, "__len__") and not isinstance(ambiguous, (str, bytes))):
            raise ValueError("ambiguous must be %s, 'infer' or an array of bools, not %r"
                             % (", ".join(repr(a) for a in _AMBIGUOUS), ambiguous))
        by_pandas = True
    if not (isinstance(nonexistent, str) and nonexistent in _NONEXISTENT):
        if not isinstance(nonexistent, datetime.timedelta):
            raise ValueError("nonexistent must be %s or a timedelta, not %r"
                             % (", ".join(repr(a) for a in _NONEXISTENT), nonexistent))
        by_pandas = True
    if errors == "ignore" and not hasattr(arg, "__len__") and hasattr(arg, "__iter__") and (
            not isinstance(arg, (str, bytes))):
        # A generator is read once: kept, so that what is given back under
        # "ignore" is the values, not what an exhausted generator has left.
        arg = list(arg)
    if errors == "ignore":
        try:
            return to_datetime(arg, format, "raise", utc=utc, tz=tz, ambiguous=ambiguous,
                               nonexistent=nonexistent, exact=exact, threads=threads,
                               dayfirst=dayfirst, year=year)
        except ValueError:
            if isinstance(arg, pandas.Series) or isinstance(arg, (str, bytes)) or not hasattr(
                    arg, "__iter__"):
                return arg
            return pandas.Index(arg, dtype=object, name=getattr(arg, "name", None))
    if not isinstance(exact, bool):
        raise TypeError("exact must be True or False, not %r" % (exact,))
    if isinstance(format, str) and _week_without_day(format):
        # strptime drops such a week, as datetime does; pandas refuses it.
        # (A week with a weekday and no year is 1900's, as strptime reads it.)
        raise ValueError("Cannot use '%W' or '%U' without day and year")
    zone = None if tz is None else _zone_name(tz)
    by_pandas = tz is not None and (by_pandas or zone is _THROUGH_PANDAS)
    if by_pandas:
        # Parsed as if no zone were given, then placed by pandas.
        times = to_datetime(arg, format, errors, utc=utc, exact=exact, threads=threads,
                            dayfirst=dayfirst, year=year)
        if utc:
            return times
        if isinstance(times, pandas.Series):
            return times.dt.tz_convert(tz) if times.dt.tz is not None else pandas.Series(
                _localize(pandas.DatetimeIndex(times), tz, ambiguous, nonexistent),
                index=times.index, name=times.name)
        if isinstance(times, pandas.DatetimeIndex):
            return _localize(times, tz, ambiguous, nonexistent)
        if times is pandas.NaT:
            return times
        return _localize(pandas.DatetimeIndex([times]), tz, ambiguous, nonexistent)[0]

    if isinstance(arg, pandas.DataFrame):
        # pandas assembles a frame's year, month and day columns; read as a
        # column of values it would be its labels.
        raise TypeError("to_datetime takes a list, tuple, array, Index or Series of values, not a "
                        "DataFrame: pandas.to_datetime assembles its year, month and day columns")
    if isinstance(arg, (dict, set, frozenset)):
        # Its keys, in an order of its own, are no column of values.
        raise TypeError("to_datetime takes a list, tuple, array, Index or Series of values, "
                        "not a %s" % type(arg).__name__)
    if isinstance(arg, numpy.ndarray) and arg.ndim == 0:
        arg = arg[()]  # one value, as pandas reads a 0-d array
    scalar = isinstance(arg, (str, bytes)) or not hasattr(arg, "__iter__")
    if isinstance(arg, (datetime.date, numpy.datetime64)):
        # One time already (a datetime, date, Timestamp or datetime64)
        # passes through as a column of times does.
        arg = pandas.DatetimeIndex([pandas.Timestamp(arg)])
    # Times with a zone in their dtype pass through as they are: their
    # to_numpy() would be Timestamp objects, which are no text.
    aware = (isinstance(arg, (pandas.Series, pandas.Index))
             and isinstance(arg.dtype, pandas.DatetimeTZDtype))
    if isinstance(arg, pandas.Series):
        values, index, name = (arg.array if aware else arg.to_numpy()), arg.index, arg.name
    elif isinstance(arg, pandas.Index):
        values, index, name = (arg.array if aware else arg.to_numpy()), None, arg.name
    elif scalar:
        values, index, name = [arg], None, None
    else:
        values, index, name = arg, None, None
    if aware or (isinstance(values, numpy.ndarray) and values.dtype.kind == "M"):
        times = pandas.DatetimeIndex(values, name=name)
        if utc:
            times = times.tz_localize("UTC") if times.tz is None else times.tz_convert("UTC")
        elif tz is not None:
            times = _localize(times, tz, ambiguous, nonexistent)
    else:
        if isinstance(values, numpy.ndarray) and values.ndim != 1:
            raise TypeError("to_datetime takes one dimension of values, not %d" % values.ndim)
        if not isinstance(values, (list, tuple, numpy.ndarray)):
            values = list(values)
        formats = format
        found = format is None
        if format is None:
            try:
                formats = _detected_formats(values, dayfirst)
            except _detection.NoShape:
                # No shape reads any value: under "coerce" each is NaT, as
                # pandas gives them (and a Dask partition of them).
                if errors != "coerce":
                    raise
                formats = [_ANY_FORMAT]
            format = formats[0]
        if _DIGITS_ONLY.fullmatch(format if isinstance(format, str) else "") and (
                (isinstance(values, numpy.ndarray) and values.dtype.kind in "iu")
                or (isinstance(values, (list, tuple)) and _integers_among_texts(values))):
            # Integers under a format of numbers alone (20210307 and %Y%m%d):
            # pandas reads their digits, among texts and missing values too.
            values = (numpy.asarray(values).astype("U") if isinstance(values, numpy.ndarray)
                      else [str(v) if _is_integer(v) else v for v in values])
        elif format == "%Y%m%d" and _all_floats(values):
            # pandas 1.5 reads the whole part of a float under %Y%m%d.
            values = [None if v != v else str(int(v)) for v in values]
        try:
            ticks, first, other = _parse_column(
                values, formats, errors == "coerce", True, exact, zone,
                _rule_of(_AMBIGUOUS, ambiguous), _rule_of(_NONEXISTENT, nonexistent),
                (pandas.NA, pandas.NaT),
                threads, _year_of(year), again=_look_again(dayfirst) if found else None)
        except TypeError:
            # Times already among the texts (datetime, Timestamp, date,
            # datetime64) pass through, as pandas passes them.
            times = _times_among_texts(values, format, errors, utc, tz, ambiguous, nonexistent,
                                       exact, threads, year)
            if times is None:
                raise
            times = times.rename(name)
            if scalar:
                return times[0]
            return pandas.Series(times, index=index, name=name) if index is not None else times
        except ValueError:
            # And digits written as a float, "19801222.0", likewise.
            whole = _float_digits(values) if format == "%Y%m%d" else None
            if whole is None:
                raise
            ticks, first, other = _native.parse_array(
                whole, format, errors == "coerce", True, exact, zone,
                _rule_of(_AMBIGUOUS, ambiguous), _rule_of(_NONEXISTENT, nonexistent),
                (pandas.NA, pandas.NaT),
                threads, _year_of(year))
        if other is not None and not utc and zone is None:
            raise ValueError("the values have several offsets (%s and %s): pass utc=True "
                             "to have them all in UTC, or tz= for one zone"
                             % (_zone_label(first), _zone_label(other)))
        # The parsed array itself becomes the result: an aware one is the same
        # UTC nanoseconds with the zone in its dtype, never a converted copy.
        times = ticks.view("datetime64[ns]")
        if utc:
            times = pandas.arrays.DatetimeArray(times, dtype=pandas.DatetimeTZDtype(tz="UTC"))
        elif zone is not None:
            seconds = _offset_with_seconds(zone)
            # pandas' own zone for tz=, but for an offset with seconds, which
            # it would cut to the minute while the instants keep them.
            zoned = (pandas.DatetimeTZDtype(tz=_pandas_fixed_offset(seconds))
                     if seconds is not None
                     else pandas.DatetimeIndex([], tz="UTC").tz_convert(tz).dtype)
            times = pandas.arrays.DatetimeArray(times, dtype=zoned)
        elif isinstance(first, str):
            # Every value named one zone (%Z): that zone, as pandas gives it.
            times = pandas.arrays.DatetimeArray(times, dtype=pandas.DatetimeTZDtype(tz=first))
        elif first is not None:
            times = pandas.arrays.DatetimeArray(
                times, dtype=pandas.DatetimeTZDtype(tz=_pandas_fixed_offset(first)))
        if index is not None and not scalar:
            return pandas.Series(times, index=index, name=name)
        times = pandas.DatetimeIndex(times, name=name)
    if scalar:
        return times[0]
    if index is not None:
        return pandas.Series(times, index=index, name=name)
    return times

