"""Finding the FORMAT of values that come without one, from the timestamp
layer's table of shapes (the table parse-date's --detect uses): the row
that reads the most of a sample of the values wins; rows that read a date's
day and month swapped are told apart by a value over 12, or else by
dayfirst; a row reads a value only where each field is as wide as the row
writes it (%Y four digits, %m two: "17/06/09" is no %Y/%m/%d); two rows that read every sampled value but give different times
decide nothing, and the values need a format."""
import re

from . import _native

# Values looked at, spread over the input, and of them the few every row
# is tried on first: most rows read none of them and are dropped at once.
SAMPLE_SIZE = 1000
FIRST_LOOK = 64
# Texts that are a missing value, not a time, as the parse takes them.
_MISSING_TEXTS = frozenset(["", "NaT", "nat", "NAT", "nan", "NaN", "NAN"])
_NOT_A_TIME = -(2 ** 63)
_shapes = None


class NoShape(ValueError):
    """No row of the table reads any of the values looked at."""


def shapes():
    """The table's rows: (FORMAT, what writes it, the row with day and month
    swapped or -1)."""
    global _shapes
    if _shapes is None:
        _shapes = _native.log_shapes()
    return _shapes


def _is_text(value):
    return isinstance(value, (str, bytes))


def _missing_text(value):
    if isinstance(value, bytes):
        return len(value) <= 3 and value.decode("latin-1") in _MISSING_TEXTS
    return value in _MISSING_TEXTS


def missing_item(value, missing):
    """Whether the parse takes `value` as a missing one: None, a NaN, one of
    `missing` (pandas' NA and NaT), or one of the texts in _MISSING_TEXTS."""
    if value is None or any(value is m for m in missing):
        return True
    if _is_text(value):
        return _missing_text(value)
    try:
        return bool(value != value)
    except (TypeError, ValueError):
        return False


def sample(values, size=SAMPLE_SIZE):
    """Up to `size` texts that are no missing value, spread evenly over
    `values` (anything indexable with a length); items that are no text
    (None, NaN, times) are skipped."""
    count = len(values)
    step = max(1, count // size)
    taken = []
    for i in range(0, count, step):
        value = values[i]
        if _is_text(value) and not _missing_text(value):
            taken.append(value)
            if len(taken) == size:
                break
    return taken


# What each directive of a row is written as: the parse reads a number of
# one or two digits where a row writes two, which is how "17/06/09" came to
# be the year 17 under %Y/%m/%d.
_FIELDS = {
    "Y": r"\d{4}", "y": r"\d{2}", "m": r"\d{2}", "d": r"\d{2}", "H": r"\d{2}",
    "M": r"\d{2}", "S": r"\d{2}", "I": r"\d{1,2}", "j": r"\d{3}", "e": r"\s*\d{1,2}",
    "f": r"\d{1,9}", "s": r"-?\d+", "Q": r"\d+", "a": r"[A-Za-z]+", "b": r"[A-Za-z]+",
    "p": r"[A-Za-z]+", "Z": r"[A-Za-z0-9/_+-]*", "z": r"[0-9+:Zz-]*", "%": "%",
    "@": r"@[0-9a-fA-F]{24}",
}
_widths = {}


_FIXED = {"Y": 4, "y": 2, "m": 2, "d": 2, "H": 2, "M": 2, "S": 2, "j": 3, "%": 1}


def _width_pattern(format):
    """The regular expressions (for str and for bytes) a row's texts fit;
    and, where the row has no name, fraction or other field of no one width,
    the length of its texts with one space for each blank, and where those
    spaces are: a text the row read whole, of that length and with those
    spaces, fits (its numbers take at most their widths, so each takes it)."""
    if format not in _widths:
        parts = []
        length = 0
        spaces = []
        for directive, literal in re.findall(r"%(.)|(.)", format, re.S):
            if directive:
                parts.append(_FIELDS.get(directive, ".*?"))
                length = length + _FIXED[directive] if directive in _FIXED and length is not None \
                    else None
            else:
                parts.append(r"\s*" if literal.isspace() else re.escape(literal))
                if literal.isspace() and length is not None:
                    spaces.append(length)
                length = None if length is None else length + 1
        text = "".join(parts)
        if len(spaces) > 2:
            length = None  # no row has as many: the expression tells
        first, second = (spaces + [0, 0])[:2]
        _widths[format] = (re.compile(text, re.S), re.compile(text.encode(), re.S), length,
                           first, second)
    return _widths[format]


def _read(texts, format, widths=True):
    """Each text's time (nanoseconds since the epoch, UTC where it says an
    offset), or _NOT_A_TIME where the format does not read it all, or (under
    `widths`) reads it with a field not as wide as the row writes it."""
    ticks, _, _ = _native.parse_array(texts, format, True, True, True, None, 0, 0,
                                      (None, None), 1, None)
    if not widths:
        return ticks
    as_text, as_bytes, length, first, second = _width_pattern(format)
    for i in (ticks != _NOT_A_TIME).nonzero()[0].tolist():
        text = texts[i]
        # The blanks' places hold a space where there are any (a row without
        # a blank checks byte 0 twice, which the parse read).
        if len(text) == length and isinstance(text, str) and \
                (text[first] == " " or first == 0) and (text[second] == " " or second == 0):
            continue
        if (as_bytes if isinstance(text, bytes) else as_text).fullmatch(text) is None:
            ticks[i] = _NOT_A_TIME
    return ticks


def kind_of(format):
    """What a format's times are: local, placed by an offset or a zone's
    name, or epochs."""
    if "%z" in format or "%Z" in format:
        return "placed"
    return "epoch" if "%s" in format or "%Q" in format else "local"


def _day_first(format):
    return format.startswith("%d")


def candidates(texts, dayfirst=False):
    """The rows that read the most of `texts`, best first, as (row, count,
    times); empty when none reads any."""
    rows = shapes()
    look = texts[::max(1, len(texts) // FIRST_LOOK)]
    # The look only spares the rows that read none of it a second parse.
    tried = [row for row, (format, _, _) in enumerate(rows)
             if (_read(look, format, widths=False) != _NOT_A_TIME).any()]
    if not look:
        return []
    read = []
    for row in tried:
        times = _read(texts, rows[row][0])
        read.append((row, int((times != _NOT_A_TIME).sum()), times))
    best = max((count for _, count, _ in read), default=0)
    if best == 0:
        return []
    top = [entry for entry in read if entry[1] == best]
    chosen = {row for row, _, _ in top}
    # Of a day-first row and its month-first twin that read the same values,
    # dayfirst decides, as pandas' word does.
    top = [entry for entry in top
           if rows[entry[0]][2] not in chosen
           or _day_first(rows[entry[0]][0]) == bool(dayfirst)]
    return top


# A zone's abbreviation after a time, as parse-date's detection takes one:
# two to five capitals ending in T, or a few that end otherwise, short of
# words that end so.
_ZONE_WORD = re.compile(r"\d\s+([A-Z]{2,4}T|MSK|MSD|WIB|WITA)$")
_NOT_ZONES = frozenset(["GET", "PUT", "POST", "SET", "NOT", "OUT", "EXIT", "WAIT", "INIT",
                        "TEST", "LIST", "TEXT", "HOST", "REST", "LAST", "NEXT", "BOOT", "ROOT",
                        "QUIT", "SENT", "START", "ALERT", "RESET", "EVENT", "INPUT", "PRINT",
                        "ABORT", "FIRST", "AT", "IT"])


def _zone_word(text):
    if isinstance(text, bytes):
        text = text.decode("latin-1")
    found = _ZONE_WORD.search(text)
    return found.group(1) if found and found.group(1) not in _NOT_ZONES else None


# Shapes one column may mix (ISO 8601 with and without a fraction, say, as
# str() of pandas' times writes them), at most.
MOST_SHAPES = 4


def detect(values, dayfirst=False):
    """The FORMATs for `values`, each with how many of the sampled values it
    reads that none before it reads, as [(FORMAT, count)], most first; []
    when there is no text to look at. A second FORMAT is there only when the
    first leaves sampled values that it reads. Raises ValueError when no
    row reads any value, or when two rows read as many but give different
    times."""
    texts = sample(values)
    if not texts:
        return []
    rows = shapes()
    found = []
    left = texts
    while left and len(found) < MOST_SHAPES:
        top = candidates(left, dayfirst)
        if not top:
            break
        row, count, times = top[0]
        for other, _, other_times in top[1:]:
            # Rows that read different values do not disagree; two that
            # read one value as two times do.
            differ = ((times != other_times) & (times != _NOT_A_TIME)
                      & (other_times != _NOT_A_TIME)).nonzero()[0]
            if len(differ):
                raise ValueError("the values fit both %r and %r, which read %r as different "
                                 "times; give format=" % (rows[row][0], rows[other][0],
                                                          left[int(differ[0])]))
        # A day-first column and a month-first one are never mixed, nor
        # local times with offsets or epochs: what the first leaves of
        # those is a value that fails.
        if found and (any(rows[row][2] == earlier for earlier, _ in found)
                      or kind_of(rows[row][0]) != kind_of(rows[found[0][0]][0])):
            break
        found.append((row, count))
        left = [text for text, time in zip(left, times) if time == _NOT_A_TIME]
    if not found:
        word = _zone_word(texts[0])
        if word:
            raise NoShape("%r ends in %r, a zone's abbreviation, which names no single offset "
                          "and which no format reads here; cut it off and give tz= for the "
                          "zone it names" % (texts[0], word))
        raise NoShape("no FORMAT of the table of timestamp shapes reads %r, the first of "
                         "the %d values looked at; give format=" % (texts[0], len(texts)))
    return [(rows[row][0], count) for row, count in found]
