"""Finding the FORMAT of values that come without one, from the timestamp
layer's table of shapes (the table parse-date's --detect uses): the row
that reads the most of a sample of the values wins; rows that read a date's
day and month swapped are told apart by a value over 12, or else by
dayfirst; two rows that read every sampled value but give different times
decide nothing, and the values need a format."""
from . import _native

# Values looked at, spread over the input, and of them the few every row
# is tried on first: most rows read none of them and are dropped at once.
SAMPLE_SIZE = 1000
FIRST_LOOK = 64
# Texts that are a missing value, not a time, as the parse takes them.
_MISSING_TEXTS = frozenset(["", "NaT", "nat", "NAT", "nan", "NaN", "NAN"])
_NOT_A_TIME = -(2 ** 63)
_shapes = None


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


def _read(texts, format):
    """Each text's time (nanoseconds since the epoch, UTC where it says an
    offset), or _NOT_A_TIME where the format does not read it all."""
    ticks, _, _ = _native.parse_array(texts, format, True, True, True, None, 0, 0,
                                      (None, None), 1)
    return ticks


def _day_first(format):
    return format.startswith("%d")


def candidates(texts, dayfirst=False):
    """The rows that read the most of `texts`, best first, as (row, count,
    times); empty when none reads any."""
    rows = shapes()
    look = texts[::max(1, len(texts) // FIRST_LOOK)]
    tried = [row for row, (format, _, _) in enumerate(rows)
             if (_read(look, format) != _NOT_A_TIME).any()]
    if not look:
        return []
    read = []
    for row in tried:
        times = _read(texts, rows[row][0])
        read.append((row, int((times != _NOT_A_TIME).sum()), times))
    if not read:
        return []
    best = max(count for _, count, _ in read)
    top = [entry for entry in read if entry[1] == best]
    chosen = {row for row, _, _ in top}
    # Of a day-first row and its month-first twin that read the same values,
    # dayfirst decides, as pandas' word does.
    top = [entry for entry in top
           if rows[entry[0]][2] not in chosen
           or _day_first(rows[entry[0]][0]) == bool(dayfirst)]
    return top


def detect(values, dayfirst=False):
    """The FORMAT for `values` and how many of the sampled values it reads,
    as [(FORMAT, count)]; [] when there is no text to look at. Raises
    ValueError when no row reads any value, or when two rows read as many
    but give different times."""
    texts = sample(values)
    if not texts:
        return []
    top = candidates(texts, dayfirst)
    if not top:
        raise ValueError("no FORMAT of the table of timestamp shapes reads %r, the first of "
                         "the %d values looked at; give format=" % (texts[0], len(texts)))
    row, count, times = top[0]
    rows = shapes()
    for other, _, other_times in top[1:]:
        differ = (times != other_times).nonzero()[0]
        if len(differ):
            raise ValueError("the values fit both %r and %r, which read %r as different times; "
                             "give format=" % (rows[row][0], rows[other][0],
                                               texts[int(differ[0])]))
    return [(rows[row][0], count)]
