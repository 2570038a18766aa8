"""korvane_date.strptime read as datetime.strptime reads: week dates, offsets
with a name or seconds, names and AM/PM in any case, %p followed by text; a
differential over random formats, with the documented differences as its
model."""
import datetime
import random

import numpy
import pandas
import pytest

import korvane_date

DT = datetime.datetime

# (why, text, format): each gives what datetime.strptime gives, tz name too.
AGREES = [
    ("%z then %Z: the offset wins, the name is kept", "+1234 UTC", "%z %Z"),
    ("%Z then %z alike", "UTC +0100", "%Z %z"),
    ("%U with a year and a weekday", "2015 0 0", "%Y %U %w"),
    ("%W, numbers run together", "2009324", "%Y%W%w"),
    ("a week reaches into the next year", "2015 53 6", "%Y %U %w"),
    ("a week wins over a month and day", "2015 10 3 03-01", "%Y %U %w %m-%d"),
    ("%j wins over a week", "2015 60 10 3", "%Y %j %U %w"),
    ("a year starting on Monday: %W's weeks 0 and 1 are one", "1900 0 0", "%Y %W %w"),
    ("a week without a year is 1900's", "0 0", "%U %w"),
    ("%u is the weekday of %U, the last weekday read wins", "2015 1 4 3", "%Y %U %u %w"),
    ("ISO week date", "2015-1-1", "%G-%V-%u"),
    ("ISO week 53 and a weekday name", "2015 53 Sun", "%G %V %a"),
    ("ISO week 0 is the week before week 1", "2015 0 1", "%G %V %u"),
    ("an offset with seconds, colons", "2021-03-07 14:05:09 -01:30:30", "%Y-%m-%d %H:%M:%S %z"),
    ("an offset with seconds, no colons", "+013030", "%z"),
    ("an offset's fraction of a second", "2021-03-07 14:05:09.25 -01:30:30.5",
     "%Y-%m-%d %H:%M:%S.%f %z"),
    ("month names in capitals", "07-MAR-2021", "%d-%b-%Y"),
    ("full names in capitals", "SUNDAY DECEMBER 5 2021", "%A %B %d %Y"),
    ("pm in lower case", "02:05 pm", "%I:%M %p"),
    ("a literal in another case", "2021-03-07t14:05", "%Y-%m-%dT%H:%M"),
    ("%p followed by a literal", "04PM:05:06", "%I%p:%M:%S"),
    ("%p followed by a year", "04:05 PM 2021", "%I:%M %p %Y"),
    ("%p before its hour", "PM 04:05", "%p %I:%M"),
    ("a name touching a literal letter", "marx", "%bx"),
    ("a literal letter before a name in capitals", "07xMARCH2021", "%dx%B%Y"),
    ("a day name between literal letters, mixed case", "dsUnDAYq 7", "d%Aq %d"),
    ("pm touching a literal letter", "04pmh05", "%I%ph%M"),
    ("a name touching PM", "MARpm 04", "%b%p %I"),
]


@pytest.mark.parametrize("why,text,fmt", AGREES, ids=[r[0] for r in AGREES])
def test_reads_what_datetime_reads(why, text, fmt):
    ours = korvane_date.strptime(text, fmt)
    theirs = DT.strptime(text, fmt)
    assert ours == theirs
    assert (ours.tzinfo is None) == (theirs.tzinfo is None)
    if theirs.tzinfo is not None:
        assert ours.utcoffset() == theirs.utcoffset() and ours.tzname() == theirs.tzname()
    # The array front ends read alike: naive times as they are, aware ones in UTC.
    utc = theirs if theirs.tzinfo is None else theirs.astimezone(datetime.timezone.utc)
    naive = utc.replace(tzinfo=None)
    assert korvane_date.parse_array([text], fmt, unit="ns")[0] == numpy.datetime64(naive, "ns")
    assert korvane_date.to_datetime(text, fmt, utc=True) == pandas.Timestamp(naive, tz="UTC")


# (why, format, the directive the message names): refused before any text.
REFUSED = [
    ("%G needs %V and a weekday", "%G-%u", "'%G': the ISO year %G needs the ISO week %V"),
    ("%G with %V but no weekday", "%G-%V", "'%G'"),
    ("%V needs %G", "%V-%u", "'%V': the ISO week %V needs the ISO year %G"),
    ("%V with %Y", "%Y-%V-%u", "'%V'"),
    ("%V with neither %G nor a weekday: both named, as pandas names them", "%Y %V",
     "'%V': the ISO week %V needs the ISO year %G and a weekday"),
    ("%j with %G", "%G %V %u %j", "'%j': a day of the year %j needs %Y"),
]


@pytest.mark.parametrize("why,fmt,named", REFUSED, ids=[r[0] for r in REFUSED])
def test_week_combinations_datetime_refuses_are_refused(why, fmt, named):
    with pytest.raises(ValueError):
        DT.strptime("2015 1 1 1", fmt)
    with pytest.raises(ValueError, match="bad format .*" + named.replace("%", "%")):
        korvane_date.strptime("2015 1 1 1", fmt)
    with pytest.raises(ValueError, match="bad format"):
        korvane_date.to_datetime(["2015 1 1 1"], fmt, errors="coerce")


def test_mixed_case_costs_no_exactness():
    # A name that is no name in any case stays an error, naming the byte.
    with pytest.raises(ValueError, match=r"%b at byte 3 \(English names, in any case"):
        korvane_date.strptime("07-MXR-2021", "%d-%b-%Y")
    # A name in another case that touches a letter is read: what fails is named.
    with pytest.raises(ValueError, match=r"'%bx': expected 'x' at byte 3"):
        korvane_date.strptime("marz", "%bx")
    # The raw record is the library's own: case-sensitive.
    with pytest.raises(ValueError, match=r"%b at byte 0 \(English names, case-sensitive"):
        korvane_date.parse("MAR", "%b")
    # exact=False finds a timestamp in any case too.
    found = korvane_date.to_datetime(["at 07-mar-2021 10:00 pm"], "%d-%b-%Y %I:%M %p", exact=False)
    assert list(found) == [pandas.Timestamp("2021-03-07 22:00")]


# The differential: random formats from groups of directives both document,
# random times written by strftime, and the text's case changed at random.
DATES = ["%Y-%m-%d", "%d %b %Y", "%A %d %B %Y", "%a, %d %b %Y", "%y%m%d", "%Y %j", "%m/%d/%y",
         "%x", "%Y %U %w", "%Y %W %a", "%Y-W%W-%u", "%G %V %u", "%G-W%V-%A", "%d.%m.%Y"]
TIMES = ["%H:%M:%S", "%I:%M:%S %p", "%I%p", "%p %I:%M", "%H%M", "%X", "%I:%M %p", "%H:%M:%S.%f",
         "%H"]
TAILS = ["", " %z", "%z", " %z %Z", " %Z"]


def model(ours_fmt, text, theirs):
    """What korvane_date gives where the documented differences apply."""
    if "%Z" in ours_fmt and "%z" not in ours_fmt:
        # %Z alone: aware, in UTC.
        return theirs.replace(tzinfo=datetime.timezone.utc)
    return theirs


@pytest.mark.parametrize("seed", range(4))
def test_the_same_as_datetime_strptime_on_random_formats(seed):
    rng = random.Random(seed)
    start = DT(1000, 1, 1)
    span = int((DT(9998, 12, 1) - start).total_seconds())
    compared = 0
    for _ in range(3000):
        date = rng.choice(DATES)
        order = rng.random() < 0.8
        time = rng.choice(TIMES)
        fmt = (date + " " + time if order else time + " " + date) + rng.choice(TAILS)
        if "%y" in fmt or "%x" in fmt:
            when = DT(1969, 1, 1) + datetime.timedelta(seconds=rng.randrange(99 * 365 * 86400))
        else:
            when = start + datetime.timedelta(seconds=rng.randrange(span))
        when = when.replace(microsecond=rng.randrange(1000000))
        offset = datetime.timedelta(minutes=rng.randrange(-1439, 1440))
        if rng.random() < 0.1:
            offset += datetime.timedelta(seconds=rng.randrange(1, 60))
        zone = datetime.timezone(offset) if "%Z" not in fmt else datetime.timezone(offset, "UTC")
        if "%Z" in fmt and "%z" not in fmt:
            zone = datetime.timezone.utc
        text = when.replace(tzinfo=zone).strftime(fmt)
        text = rng.choice([text, text.upper(), text.lower(), text.swapcase()])
        try:
            theirs = DT.strptime(text, fmt)
        except ValueError:
            # What datetime refuses, korvane_date may read: the documented
            # differences (%Z in another case, %p in a format without %I).
            continue
        expected = model(fmt, text, theirs)
        ours = korvane_date.strptime(text, fmt)
        assert ours == expected and ours.utcoffset() == expected.utcoffset(), (text, fmt)
        compared += 1
    assert compared > 2000


# Literal letters that touch a name or AM/PM: after a name, letters that
# continue no full name (which the library's rule would read in full).
BEFORE = "abcdefghijklmnopqrstuvwxyz"
AFTER = "hjkqwxz"
TOUCHED = ["%b", "%B", "%a", "%A", "%p"]


@pytest.mark.parametrize("seed", range(2))
def test_names_touching_literal_letters_in_any_case(seed):
    rng = random.Random(seed)
    for _ in range(2000):
        directive = rng.choice(TOUCHED)
        before = "".join(rng.choice(BEFORE) for _ in range(rng.randrange(3)))
        after = "".join(rng.choice(AFTER) for _ in range(rng.randrange(1, 3)))
        fmt = "%Y " + before + directive + after + (" %I" if directive == "%p" else " %d")
        when = DT(1900, 1, 1) + datetime.timedelta(hours=rng.randrange(2000 * 366 * 24))
        text = "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in when.strftime(fmt))
        assert korvane_date.strptime(text, fmt) == DT.strptime(text, fmt), (text, fmt)


NAMED = "%Y-%m-%d %H:%M:%S %Z"


@pytest.mark.skipif(not korvane_date._native.has_tz_database(), reason="no tz database")
def test_a_zone_named_in_the_text_as_pandas_reads_it():
    texts = ["2010-01-01 12:00:00 US/Pacific", "2010-07-01 12:00:00 US/Pacific"]
    # One zone in every value: that zone, summer and winter.
    ours = korvane_date.to_datetime(texts, NAMED)
    assert ours.equals(pandas.to_datetime(texts, format=NAMED)) and str(ours.tz) == "US/Pacific"
    assert korvane_date.to_datetime(texts[0], NAMED) == pandas.Timestamp(
        "2010-01-01 12:00", tz="US/Pacific")
    moment = korvane_date.strptime(texts[1], NAMED)
    assert moment.utcoffset() == datetime.timedelta(hours=-7) and str(moment.tzinfo) == "US/Pacific"
    # Two zones: UTC when asked, else an error naming both, as with offsets.
    mixed = [texts[0], "2010-07-01 12:00:00 Europe/Paris"]
    assert list(korvane_date.to_datetime(mixed, NAMED, utc=True)) == list(
        pandas.to_datetime(mixed, format=NAMED, utc=True))
    with pytest.raises(ValueError, match=r"several offsets \(US/Pacific and Europe/Paris\)"):
        korvane_date.to_datetime(mixed, NAMED)
    # A time the zone's clocks skip is an error; abbreviations and unknown
    # names stay refused, and no name leaves the zone folder.
    with pytest.raises(ValueError, match="a clock change in US/Pacific skips"):
        korvane_date.strptime("2010-03-14 02:30:00 US/Pacific", NAMED)
    with pytest.raises(ValueError, match="no local time in US/Pacific"):
        korvane_date.to_datetime(["2010-03-14 02:30:00 US/Pacific"], NAMED)
    assert korvane_date.to_datetime(["2010-03-14 02:30:00 US/Pacific"], NAMED,
                                    nonexistent="shift_forward", utc=True)[0] == pandas.Timestamp(
        "2010-03-14 10:00", tz="UTC")
    for name in ("IST", "CET", "Mars/Base", "../../etc/passwd", "us/pacific"):
        with pytest.raises(ValueError, match=r"%Z at byte 20"):
            korvane_date.strptime("2010-03-14 02:30:00 " + name, NAMED)
    # RFC 2822's names of North American zones are the offsets it gives them.
    assert korvane_date.strptime("2010-01-01 12:00:00 EST", NAMED).utcoffset() == \
        datetime.timedelta(hours=-5)
    # An offset read beside a name wins, as for UTC.
    assert korvane_date.strptime("2010-01-01 12:00:00 US/Pacific +0100",
                                 NAMED + " %z").utcoffset() == datetime.timedelta(hours=1)


def test_an_offset_with_seconds_keeps_them_in_to_datetime():
    # pandas 1.5's own fixed offset would drop them, and move the instant.
    got = korvane_date.to_datetime(["2021-03-07 14:05:09 -01:30:30"], "%Y-%m-%d %H:%M:%S %z")
    assert got[0] == pandas.Timestamp("2021-03-07 15:35:39", tz="UTC")
    assert got[0].utcoffset() == -datetime.timedelta(hours=1, minutes=30, seconds=30)
