import datetime
from typing import Any, List, Literal, NamedTuple, Optional, Sequence, Tuple, Union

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
) -> numpy.typing.NDArray[numpy.datetime64]: ...
def to_datetime(
    arg: Any,
    format: Optional[_Text] = None,
    errors: Literal["raise", "coerce", "ignore"] = "raise",
    *,
    utc: bool = False,
    tz: Optional[Union[str, datetime.tzinfo]] = None,
    ambiguous: Literal["raise", "NaT", "earliest", "latest"] = "raise",
    nonexistent: Literal["raise", "NaT", "shift_forward", "shift_backward"] = "raise",
    exact: bool = True,
    threads: int = 1,
    dayfirst: bool = False,
) -> Any: ...
def detect(values: Any, dayfirst: bool = False) -> List[Tuple[str, int]]: ...

__version__: str
