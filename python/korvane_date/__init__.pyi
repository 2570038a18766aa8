import datetime
from typing import (Any, Iterable, List, Literal, NamedTuple, Optional, Sequence, Tuple, Union,
                    overload)

import numpy
import numpy.typing
import pandas

_Text = Union[str, bytes]
_Errors = Literal["raise", "coerce"]

class AmbiguousTimeError(ValueError): ...
class NonExistentTimeError(ValueError): ...

class Fields(NamedTuple):
    tm_sec: Optional[int]
    tm_min: Optional[int]
    tm_hour: Optional[int]
    tm_mday: Optional[int]
    tm_mon: Optional[int]
    tm_year: Optional[int]
    tm_wday: Optional[int]
    tm_yday: Optional[int]
    tm_isdst: Optional[int]

def strptime(text: _Text, format: _Text, /) -> datetime.datetime: ...
def parse(text: _Text, format: _Text) -> Tuple[Fields, int]: ...
def parse_array(
    values: Union[Sequence[Optional[_Text]], numpy.typing.NDArray[Any]],
    format: Optional[_Text] = None,
    errors: _Errors = "raise",
    unit: Literal["us", "ns"] = "us",
    *,
    threads: int = 1,
    dayfirst: bool = False,
    year: Optional[int] = None,
) -> numpy.typing.NDArray[numpy.datetime64]: ...
_Ambiguous = Union[Literal["raise", "NaT", "earliest", "latest", "infer"],
                   Sequence[bool], numpy.typing.NDArray[numpy.bool_]]
_Nonexistent = Union[Literal["raise", "NaT", "shift_forward", "shift_backward"],
                     datetime.timedelta]
_Zone = Optional[Union[str, datetime.tzinfo]]

# By the input's kind, as pandas' own stubs give them: a Series keeps its
# kind, a column of any other kind is a DatetimeIndex, one value a Timestamp
# (NaT for a missing one); under errors="ignore" a failed input comes back
# as it was.
@overload
def to_datetime(
    arg: Any,
    format: Optional[_Text] = None,
    *,
    errors: Literal["ignore"],
    utc: bool = False,
    tz: _Zone = None,
    ambiguous: _Ambiguous = "raise",
    nonexistent: _Nonexistent = "raise",
    exact: bool = True,
    threads: int = 1,
    dayfirst: bool = False,
    year: Optional[int] = None,
) -> Any: ...
@overload
def to_datetime(
    arg: pandas.Series,
    format: Optional[_Text] = None,
    errors: Literal["raise", "coerce"] = "raise",
    *,
    utc: bool = False,
    tz: _Zone = None,
    ambiguous: _Ambiguous = "raise",
    nonexistent: _Nonexistent = "raise",
    exact: bool = True,
    threads: int = 1,
    dayfirst: bool = False,
    year: Optional[int] = None,
) -> pandas.Series: ...
@overload
def to_datetime(  # type: ignore[misc]  # a str is a Sequence too: one value, first
    arg: Union[_Text, datetime.date, numpy.datetime64],
    format: Optional[_Text] = None,
    errors: Literal["raise", "coerce"] = "raise",
    *,
    utc: bool = False,
    tz: _Zone = None,
    ambiguous: _Ambiguous = "raise",
    nonexistent: _Nonexistent = "raise",
    exact: bool = True,
    threads: int = 1,
    dayfirst: bool = False,
    year: Optional[int] = None,
) -> pandas.Timestamp: ...
@overload
def to_datetime(
    arg: Union[Sequence[Any], numpy.typing.NDArray[Any], pandas.Index, Iterable[Any]],
    format: Optional[_Text] = None,
    errors: Literal["raise", "coerce"] = "raise",
    *,
    utc: bool = False,
    tz: _Zone = None,
    ambiguous: _Ambiguous = "raise",
    nonexistent: _Nonexistent = "raise",
    exact: bool = True,
    threads: int = 1,
    dayfirst: bool = False,
    year: Optional[int] = None,
) -> pandas.DatetimeIndex: ...
def detect(values: Any, dayfirst: bool = False) -> List[Tuple[str, int]]: ...

__version__: str
