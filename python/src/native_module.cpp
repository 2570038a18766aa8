// korvane_date._native: the library and the timestamp layer behind Python's
// C API. strptime and parse take one str or bytes; parse_array takes a list,
// tuple or numpy array and gives microseconds or nanoseconds since the epoch,
// parsing fixed-width numpy strings with the GIL released.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "calendar.h"
#include "item_parser.h"
#include "mismatch.h"

namespace {

using korvane_date_python::ArrayRules;
using korvane_date_python::CheckedFormat;
using korvane_date_python::Fit;
using korvane_date_python::ItemOutcome;
using korvane_date_python::ParsedText;
using korvane_date_python::Reach;
using korvane_date_python::TextTime;
namespace ts = korvane::timestamps;

constexpr std::int64_t notATime = std::numeric_limits<std::int64_t>::min(); // NaT

// Items between two looks for a pending signal (Ctrl-C).
constexpr Py_ssize_t signalInterval = 4096;

// The bytes of a str (UTF-8) or bytes object, NUL-terminated, or null with
// an exception set.
const char* bytesOf(PyObject* object, Py_ssize_t& size, const char* what) {
    const char* data = nullptr;
    if (PyUnicode_Check(object)) {
        data = PyUnicode_AsUTF8AndSize(object, &size); // a lone surrogate raises
    } else if (PyBytes_Check(object)) {
        char* raw = nullptr;
        if (PyBytes_AsStringAndSize(object, &raw, &size) == 0) data = raw;
    } else {
        PyErr_Format(PyExc_TypeError, "%s must be str or bytes, not %.100s", what,
                     Py_TYPE(object)->tp_name);
        return nullptr;
    }
    if (data != nullptr && std::memchr(data, '\0', static_cast<std::size_t>(size)) != nullptr) {
        PyErr_Format(PyExc_ValueError, "%s contains a NUL character", what);
        return nullptr;
    }
    return data;
}

// repr() of a text for a message, cut at 100 characters.
PyObject* shortRepr(PyObject* text) {
    const Py_ssize_t length = PyObject_Length(text);
    if (length > 100) {
        PyObject* start = PySequence_GetSlice(text, 0, 100);
        if (start == nullptr) return nullptr;
        PyObject* repr = PyUnicode_FromFormat("%R...", start);
        Py_DECREF(start);
        return repr;
    }
    PyErr_Clear();
    return PyObject_Repr(text);
}

// ValueError: time data '...' does not match format '...': <why>.
void raiseMismatch(PyObject* text, PyObject* format, const std::string& why) {
    PyObject* repr = shortRepr(text);
    if (repr == nullptr) return;
    PyErr_Format(PyExc_ValueError, "time data %U does not match format %R: %s", repr, format,
                 why.c_str());
    Py_DECREF(repr);
}

void raiseNoDateAndTime(PyObject* text, PyObject* format, const char* problem) {
    PyObject* repr = shortRepr(text);
    if (repr == nullptr) return;
    PyErr_Format(PyExc_ValueError, "time data %U (format %R) is no date and time: %s", repr, format,
                 problem);
    Py_DECREF(repr);
}

// The last format checked: a loop of calls with one format checks it once.
// Only ever touched with the GIL held; a call keeps its own reference to the
// checked format, so a later call may replace it meanwhile.
struct LastFormat {
    PyObject* object = nullptr; // a strong reference
    std::shared_ptr<const CheckedFormat> format;
} lastFormat;

std::string describe(const CheckedFormat& format) {
    const ts::FormatProblem& problem = format.parsed.problem;
    const std::string written =
        "'" + format.text.substr(problem.begin, problem.end - problem.begin) + "'";
    switch (problem.kind) {
    case ts::FormatProblem::Kind::unfinished:
        return "format ends in the middle of the directive " + written;
    case ts::FormatProblem::Kind::noDirective:
        return written + " is no directive";
    case ts::FormatProblem::Kind::modifierRefused:
        return written + ": %" + std::string(1, problem.conversion) + " takes no " +
               std::string(1, problem.modifier) + " modifier";
    case ts::FormatProblem::Kind::none:
        break;
    }
    return {};
}

// The checked format of `object`, or null with ValueError or TypeError set.
std::shared_ptr<const CheckedFormat> readFormat(PyObject* object) {
    if (object == lastFormat.object) return lastFormat.format;
    Py_ssize_t size = 0;
    const char* text = bytesOf(object, size, "format");
    if (text == nullptr) return nullptr;
    auto format =
        std::make_shared<const CheckedFormat>(std::string(text, static_cast<std::size_t>(size)));
    if (format->parsed.problem.kind != ts::FormatProblem::Kind::none) {
        PyErr_Format(PyExc_ValueError, "bad format %R: %s", object, describe(*format).c_str());
        return nullptr;
    }
    // Only immutable objects are kept: a str or bytes cannot change.
    if (PyUnicode_CheckExact(object) || PyBytes_CheckExact(object)) {
        PyObject* previous = lastFormat.object;
        lastFormat.object = Py_NewRef(object);
        lastFormat.format = format;
        Py_XDECREF(previous);
    }
    return format;
}

// Where the match failed, as "%d at byte 8" or "expected '-' at byte 4".
std::string explainMismatch(const CheckedFormat& format, const char* text, std::size_t size) {
    const auto& elements = format.parsed.elements;
    if (elements.empty()) return "the format is empty";
    std::string input(text, size);
    const ts::Mismatch mismatch =
        ts::findMismatch(format.text, elements, input, korvane_date_python::startRecord());
    const ts::FormatElement& element = elements[mismatch.element];
    const std::string written = format.text.substr(element.begin, element.end - element.begin);
    const std::string offset = std::to_string(mismatch.offset);
    if (element.kind == ts::FormatElement::Kind::literal ||
        element.kind == ts::FormatElement::Kind::whiteSpace) {
        return "expected '" + written + "' at byte " + offset;
    }
    std::string why = written + " at byte " + offset;
    switch (written.back()) {
    case 'p':
        return why + " (AM or PM, after an hour 0-11)";
    case 'a':
    case 'A':
    case 'b':
    case 'B':
    case 'h':
        return why + " (English names, case-sensitive: Mar, March)";
    case 'z':
        return why + " (Z, +hh, +hhmm or +hh:mm)";
    case 'Z':
        return why + " (UTC, GMT or Z; an abbreviation such as CET names no single offset: "
                     "pass the zone as tz=)";
    case 'f':
        return why + " (1 to 9 digits)";
    case 'Q':
        return why + " (13 digits of milliseconds or 16 of microseconds since the epoch)";
    default:
        return why;
    }
}

// The copy a call with the GIL held parses, kept so that a loop of calls
// does not allocate; only ever touched with the GIL held.
std::string heldScratch;

// One text through the format, all of it; false with ValueError set.
bool parseWhole(PyObject* object, const char* text, Py_ssize_t size, PyObject* formatObject,
                const CheckedFormat& format, ParsedText& parsed) {
    const Fit fit = korvane_date_python::parseText(format, text, static_cast<std::size_t>(size),
                                                   Reach::whole, heldScratch, parsed);
    if (fit == Fit::noMatch) {
        raiseMismatch(object, formatObject,
                      explainMismatch(format, text, static_cast<std::size_t>(size)));
        return false;
    }
    if (fit == Fit::leftOver) {
        // What is left, cut at 40 bytes, shown as the text's own type shows.
        const char* end = text + parsed.end;
        const Py_ssize_t length = std::min<Py_ssize_t>(text + size - end, 40);
        PyObject* rest = PyUnicode_Check(object) ? PyUnicode_DecodeUTF8(end, length, "replace")
                                                 : PyBytes_FromStringAndSize(end, length);
        if (rest == nullptr) return false;
        PyObject* shown = PyObject_Repr(rest);
        Py_DECREF(rest);
        if (shown == nullptr) return false;
        const char* restText = PyUnicode_AsUTF8(shown);
        if (restText != nullptr) {
            raiseMismatch(object, formatObject,
                          "unconverted data remains at byte " + std::to_string(parsed.end) + ": " +
                              restText);
        }
        Py_DECREF(shown);
        return false;
    }
    return true;
}

// strptime's and parse's two arguments: the text's bytes and the format.
bool readArguments(const char* function, PyObject* const* args, Py_ssize_t nargs,
                   std::shared_ptr<const CheckedFormat>& format, const char*& text,
                   Py_ssize_t& size) {
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes text and format", function);
        return false;
    }
    format = readFormat(args[1]);
    if (format == nullptr) return false;
    text = bytesOf(args[0], size, "text");
    return text != nullptr;
}

// datetime.timezone objects by offset in minutes, made once each.
constexpr int offsetMinutesLimit = 24 * 60;
PyObject* zoneObjects[2 * offsetMinutesLimit + 1];

PyObject* timezoneOf(int offsetSeconds) {
    const int minutes = offsetSeconds / 60;
    if (minutes < -offsetMinutesLimit || minutes > offsetMinutesLimit || offsetSeconds % 60 != 0) {
        PyErr_SetString(PyExc_ValueError, "offset out of range");
        return nullptr;
    }
    PyObject*& slot = zoneObjects[minutes + offsetMinutesLimit];
    if (slot == nullptr) {
        PyObject* delta = PyDelta_FromDSU(0, offsetSeconds, 0);
        if (delta == nullptr) return nullptr;
        // datetime.timezone takes less than a day either way.
        slot =
            offsetSeconds == 0 ? Py_NewRef(PyDateTime_TimeZone_UTC) : PyTimeZone_FromOffset(delta);
        Py_DECREF(delta);
        if (slot == nullptr) return nullptr;
    }
    return slot;
}

PyObject* strptime(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    std::shared_ptr<const CheckedFormat> format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("strptime", args, nargs, format, text, size)) return nullptr;
    ParsedText parsed;
    if (!parseWhole(args[0], text, size, args[1], *format, parsed)) return nullptr;
    TextTime time;
    std::string why;
    if (const char* problem = korvane_date_python::timeOf(*format, parsed, time, why)) {
        raiseNoDateAndTime(args[0], args[1], problem);
        return nullptr;
    }
    const auto microsecond = static_cast<int>(time.nanoseconds / 1000);
    if (!time.aware) {
        const tm& t = parsed.t;
        return PyDateTime_FromDateAndTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                          t.tm_min, t.tm_sec, microsecond);
    }
    // An instant: its wall time at the offset read, or in UTC for %s.
    const int offset = time.hasOffset ? time.offset : 0;
    PyObject* zone = timezoneOf(offset);
    if (zone == nullptr) return nullptr;
    const tm wall = ts::recordOf(time.seconds + offset);
    if (wall.tm_year + 1900 < 1 || wall.tm_year + 1900 > 9999) {
        raiseNoDateAndTime(args[0], args[1], "the time is out of range 1-9999 in UTC");
        return nullptr;
    }
    return PyDateTimeAPI->DateTime_FromDateAndTime(
        wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec,
        microsecond, zone, PyDateTimeAPI->DateTimeType);
}

// The raw record: the nine fields, None for each the format does not store
// (tm_isdst always), and where the match stopped, in characters for str.
PyObject* parse(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    std::shared_ptr<const CheckedFormat> format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("parse", args, nargs, format, text, size)) return nullptr;
    ParsedText parsed;
    if (korvane_date_python::parseText(*format, text, static_cast<std::size_t>(size), Reach::prefix,
                                       heldScratch, parsed) != Fit::matched) {
        raiseMismatch(args[0], args[1],
                      explainMismatch(*format, text, static_cast<std::size_t>(size)));
        return nullptr;
    }
    const char* end = text + parsed.end;
    Py_ssize_t stop = end - text;
    if (PyUnicode_Check(args[0])) {
        // Characters, so that text[stop:] is what is left: UTF-8 bytes that
        // start a character.
        stop = 0;
        for (const char* c = text; c < end; ++c) {
            stop += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        }
    }
    const tm& t = parsed.t;
    const ts::FormatFields& f = format->parsed.fields;
    const struct {
        int value;
        bool stored;
    } record[9] = {{t.tm_sec, f.second},      {t.tm_min, f.minute},     {t.tm_hour, f.hour},
                   {t.tm_mday, f.dayOfMonth}, {t.tm_mon, f.month},      {t.tm_year, f.year},
                   {t.tm_wday, f.weekday},    {t.tm_yday, f.dayOfYear}, {t.tm_isdst, false}};
    PyObject* values = PyTuple_New(9);
    if (values == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < 9; ++i) {
        PyObject* value = record[i].stored ? PyLong_FromLong(record[i].value) : Py_NewRef(Py_None);
        if (value == nullptr) {
            Py_DECREF(values);
            return nullptr;
        }
        PyTuple_SET_ITEM(values, i, value);
    }
    return Py_BuildValue("(Nn)", values, stop);
}

// A fixed-width numpy string array, seen through the buffer protocol: 'S'
// (bytes, "10s") or 'U' (UCS-4, "10w").
struct FixedWidth {
    enum class Kind { none, bytes, ucs4 } kind = Kind::none;
    Py_ssize_t width = 0; // characters an item
};

FixedWidth fixedWidthOf(const Py_buffer& view) {
    FixedWidth result;
    if (view.ndim != 1 || view.format == nullptr || view.strides == nullptr) return result;
    const char* f = view.format;
    if (*f == '<' || *f == '=' || *f == '|') ++f;
    Py_ssize_t count = 0;
    const char* digits = f;
    while (*f >= '0' && *f <= '9') {
        count = count * 10 + (*f++ - '0');
    }
    if (f == digits) count = 1;
    if (f[0] == 's' && f[1] == '\0' && view.itemsize == count) {
        result.kind = FixedWidth::Kind::bytes;
    } else if (f[0] == 'w' && f[1] == '\0' && view.itemsize == 4 * count) {
        result.kind = FixedWidth::Kind::ucs4;
    } else {
        return result;
    }
    result.width = count;
    return result;
}

// How an item of a fixed-width array reads as UTF-8.
enum class ItemText { ok, nul, notUnicode };

// Item `i` of a fixed-width array into `text` as UTF-8, NUL-terminated.
// numpy pads an item with NULs at its end; a NUL before other characters is
// part of the text, which the parse refuses, as it does for a list's str.
ItemText itemText(const Py_buffer& view, const FixedWidth& kind, Py_ssize_t i, std::string& text) {
    const char* item = static_cast<const char*>(view.buf) + i * view.strides[0];
    text.clear();
    if (kind.kind == FixedWidth::Kind::bytes) {
        Py_ssize_t length = kind.width;
        while (length > 0 && item[length - 1] == '\0') {
            --length;
        }
        if (std::memchr(item, '\0', static_cast<std::size_t>(length)) != nullptr) {
            return ItemText::nul;
        }
        text.assign(item, static_cast<std::size_t>(length));
        return ItemText::ok;
    }
    Py_ssize_t length = kind.width;
    for (std::uint32_t code = 0; length > 0; --length) {
        std::memcpy(&code, item + 4 * (length - 1), 4);
        if (code != 0) break;
    }
    for (Py_ssize_t c = 0; c < length; ++c) {
        std::uint32_t code = 0;
        std::memcpy(&code, item + 4 * c, 4);
        if (code == 0) return ItemText::nul;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            if (code >= 0xD800 && code < 0xE000) return ItemText::notUnicode;
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x110000) {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            return ItemText::notUnicode;
        }
    }
    return ItemText::ok;
}

// A column being parsed: the rules, the zone, where values go, the offsets
// seen, and the first item that stops the parse.
struct Column {
    const CheckedFormat& format;
    ArrayRules rules;
    ts::ZoneCursor* zone;
    std::int64_t* out;
    bool coerce;
    std::string scratch;
    bool hasFirstOffset = false;
    bool hasOtherOffset = false;
    int firstOffset = 0;
    int otherOffset = 0;
    Py_ssize_t failed = -1;
    ItemOutcome failure = ItemOutcome::noMatch;

    // False once the parse must stop at item `i`.
    bool take(Py_ssize_t i, const char* text, std::size_t size) {
        TextTime time;
        const ItemOutcome outcome =
            korvane_date_python::parseItem(format, rules, zone, text, size, scratch, out[i], time);
        if (outcome == ItemOutcome::value) {
            if (time.hasOffset) noteOffset(time.offset);
            return true;
        }
        out[i] = notATime;
        return outcome == ItemOutcome::missing ||
               (coerce && outcome != ItemOutcome::repeated && outcome != ItemOutcome::skipped) ||
               stop(i, outcome);
    }

    // An item that is no text: NaT under coerce.
    bool refuse(Py_ssize_t i) {
        out[i] = notATime;
        return coerce || stop(i, ItemOutcome::noMatch);
    }

    bool stop(Py_ssize_t i, ItemOutcome outcome) {
        failed = i;
        failure = outcome;
        return false;
    }

    void noteOffset(int offset) {
        if (!hasFirstOffset) {
            hasFirstOffset = true;
            firstOffset = offset;
        } else if (!hasOtherOffset && offset != firstOffset) {
            hasOtherOffset = true;
            otherOffset = offset;
        }
    }
};

// Prefixes the exception set with "item N: ", as a ValueError or TypeError;
// a text that is no valid Unicode is a ValueError.
void nameItem(Py_ssize_t index) {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr;
    if (message == nullptr) {
        PyErr_Restore(type, value, traceback);
        return;
    }
    if (PyErr_GivenExceptionMatches(type, PyExc_UnicodeError)) {
        PyErr_Format(PyExc_ValueError, "item %zd: an item is not valid Unicode: %U", index,
                     message);
    } else {
        PyErr_Format(PyErr_GivenExceptionMatches(type, PyExc_TypeError) ? PyExc_TypeError
                                                                        : PyExc_ValueError,
                     "item %zd: %U", index, message);
    }
    Py_DECREF(message);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

// The reason the item `failed` stopped the column, raised.
void raiseItem(PyObject* item, const Column& column, PyObject* formatObject, const char* zoneName) {
    Py_ssize_t size = 0;
    const char* text = bytesOf(item, size, "an item");
    if (text != nullptr) {
        PyObject* repr = shortRepr(item);
        if (repr == nullptr) {
            nameItem(column.failed);
            return;
        }
        switch (column.failure) {
        case ItemOutcome::repeated:
            PyErr_Format(PyExc_ValueError,
                         "time data %U is ambiguous in %s: a clock change repeats it "
                         "(ambiguous='earliest' or 'latest' takes one of its two times, 'NaT' "
                         "gives NaT)",
                         repr, zoneName);
            break;
        case ItemOutcome::skipped:
            PyErr_Format(PyExc_ValueError,
                         "time data %U is no local time in %s: a clock change skips it "
                         "(nonexistent='shift_forward' or 'shift_backward' moves it to the "
                         "change, 'NaT' gives NaT)",
                         repr, zoneName);
            break;
        case ItemOutcome::outOfRange:
            PyErr_Format(PyExc_ValueError, "time data %U is out of the range of %s", repr,
                         column.rules.nanoseconds ? "datetime64[ns]" : "datetime64[us]");
            break;
        default:
            if (!column.rules.exact) {
                PyErr_Format(PyExc_ValueError, "time data %U does not match format %R anywhere",
                             repr, formatObject);
                break;
            }
            ParsedText parsed;
            if (parseWhole(item, text, size, formatObject, column.format, parsed)) {
                TextTime time;
                std::string why;
                const char* problem = korvane_date_python::timeOf(column.format, parsed, time, why);
                raiseNoDateAndTime(item, formatObject, problem != nullptr ? problem : "?");
            }
            break;
        }
        Py_DECREF(repr);
    }
    nameItem(column.failed);
}

// Whether an item that is no text is a missing value: None, pandas.NA, or
// anything unequal to itself (NaN of any float or Decimal, NaT).
bool isMissing(PyObject* item, PyObject* na) {
    if (item == Py_None || item == na) return true;
    if (PyFloat_Check(item)) return PyFloat_AS_DOUBLE(item) != PyFloat_AS_DOUBLE(item);
    PyObject* unequal = PyObject_RichCompare(item, item, Py_NE);
    if (unequal == nullptr) {
        PyErr_Clear();
        return false;
    }
    const int truth = PyObject_IsTrue(unequal);
    Py_DECREF(unequal);
    if (truth < 0) PyErr_Clear();
    return truth == 1;
}

// The fixed-width array in `view` into the column, with the GIL released a
// stretch at a time so that Ctrl-C is seen between stretches. False with an
// exception set.
bool parseFixedWidth(Column& column, const Py_buffer& view, const FixedWidth& kind,
                     Py_ssize_t count) {
    constexpr Py_ssize_t stretch = 16 * signalInterval;
    std::string text;
    for (Py_ssize_t begin = 0; begin < count && column.failed < 0; begin += stretch) {
        const Py_ssize_t end = std::min(count, begin + stretch);
        bool noMemory = false;
        Py_BEGIN_ALLOW_THREADS;
        try {
            for (Py_ssize_t i = begin; i < end; ++i) {
                const ItemText read = itemText(view, kind, i, text);
                if (read != ItemText::ok ? !column.refuse(i)
                                         : !column.take(i, text.c_str(), text.size())) {
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            noMemory = true;
        }
        Py_END_ALLOW_THREADS;
        if (noMemory) {
            PyErr_NoMemory();
            return false;
        }
        if (PyErr_CheckSignals() != 0) return false;
    }
    return true;
}

bool parseObjects(Column& column, PyObject* const* items, Py_ssize_t count, PyObject* na) {
    for (Py_ssize_t i = 0; i < count && column.failed < 0; ++i) {
        if (i % signalInterval == signalInterval - 1 && PyErr_CheckSignals() != 0) return false;
        PyObject* item = items[i];
        if (PyUnicode_Check(item) || PyBytes_Check(item)) {
            Py_ssize_t size = 0;
            const char* text = bytesOf(item, size, "an item");
            if (text == nullptr) {
                PyErr_Clear();
                column.refuse(i);
                continue;
            }
            column.take(i, text, static_cast<std::size_t>(size));
        } else if (isMissing(item, na)) {
            column.out[i] = notATime;
        } else {
            column.refuse(i);
        }
    }
    return true;
}

ts::LocalRule ruleOf(long code) {
    switch (code) {
    case 1:
        return ts::LocalRule::notATime;
    case 2:
        return ts::LocalRule::earlier;
    case 3:
        return ts::LocalRule::later;
    case 4:
        return ts::LocalRule::shiftForward;
    case 5:
        return ts::LocalRule::shiftBackward;
    default:
        return ts::LocalRule::refuse;
    }
}

PyObject* offsetOrNone(bool has, int offset) {
    return has ? PyLong_FromLong(offset) : Py_NewRef(Py_None);
}

// parse_array(values, format, coerce, nanoseconds, exact, zone, ambiguous,
// nonexistent, na) -> (int64 array, first offset, another offset)
PyObject* parseArray(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 9) {
        PyErr_SetString(PyExc_TypeError, "parse_array() takes values, format, coerce, "
                                         "nanoseconds, exact, zone, ambiguous, nonexistent, na");
        return nullptr;
    }
    PyObject* values = args[0];
    if (PyUnicode_Check(values) || PyBytes_Check(values)) {
        PyErr_Format(PyExc_TypeError,
                     "values must be a list, tuple or array of texts, not one %.100s",
                     Py_TYPE(values)->tp_name);
        return nullptr;
    }
    const std::shared_ptr<const CheckedFormat> format = readFormat(args[1]);
    if (format == nullptr) return nullptr;
    ArrayRules rules;
    const int coerce = PyObject_IsTrue(args[2]);
    const int nanoseconds = PyObject_IsTrue(args[3]);
    const int exact = PyObject_IsTrue(args[4]);
    if (coerce < 0 || nanoseconds < 0 || exact < 0) return nullptr;
    rules.nanoseconds = nanoseconds != 0;
    rules.exact = exact != 0;
    rules.repeated = ruleOf(PyLong_AsLong(args[6]));
    rules.skipped = ruleOf(PyLong_AsLong(args[7]));
    if (PyErr_Occurred() != nullptr) return nullptr;
    ts::TimeZone zone;
    const char* zoneName = "UTC";
    if (args[5] != Py_None) {
        zoneName = PyUnicode_AsUTF8(args[5]);
        if (zoneName == nullptr) return nullptr;
        if (!ts::TimeZone::load(zoneName, zone)) {
            PyErr_Format(PyExc_ValueError,
                         ts::TimeZone::hasDatabase()
                             ? "tz takes UTC, an offset (+01:00) or a zone of the system's tz "
                               "database (Europe/Paris), not %R"
                             : "tz takes only UTC or an offset (+01:00) in this build, which has "
                               "no tz database, not %R",
                         args[5]);
            return nullptr;
        }
    }
    ts::ZoneCursor cursor(zone);
    rules.zone = args[5] != Py_None ? &zone : nullptr;

    // The values' own count, never a __len__ that may differ from it.
    Py_buffer view;
    FixedWidth kind;
    PyObject* sequence = nullptr;
    Py_ssize_t count = 0;
    if (PyObject_CheckBuffer(values) &&
        PyObject_GetBuffer(values, &view, PyBUF_FORMAT | PyBUF_STRIDES) == 0) {
        kind = fixedWidthOf(view);
        if (kind.kind == FixedWidth::Kind::none) {
            PyBuffer_Release(&view);
        } else {
            count = view.shape[0];
        }
    } else {
        PyErr_Clear();
    }
    if (kind.kind == FixedWidth::Kind::none) {
        sequence = PySequence_Fast(values, "values must be a list, tuple or array of texts");
        if (sequence == nullptr) return nullptr;
        count = PySequence_Fast_GET_SIZE(sequence);
    }
    PyObject* numpy = PyImport_ImportModule("numpy");
    PyObject* result =
        numpy != nullptr ? PyObject_CallMethod(numpy, "empty", "ns", count, "int64") : nullptr;
    Py_XDECREF(numpy);
    Py_buffer out;
    if (result != nullptr &&
        PyObject_GetBuffer(result, &out, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
        Py_CLEAR(result);
    }
    bool ok = result != nullptr;
    Column column{*format,
                  rules,
                  rules.zone != nullptr ? &cursor : nullptr,
                  ok ? static_cast<std::int64_t*>(out.buf) : nullptr,
                  coerce != 0,
                  {}};
    if (ok && sequence == nullptr) {
        ok = parseFixedWidth(column, view, kind, count);
        if (ok && column.failed >= 0) {
            // numpy's str_ and bytes_ are str and bytes.
            PyObject* item = PySequence_GetItem(values, column.failed);
            if (item != nullptr) {
                raiseItem(item, column, args[1], zoneName);
                Py_DECREF(item);
            }
            ok = false;
        }
    } else if (ok) {
        PyObject** items = PySequence_Fast_ITEMS(sequence);
        ok = parseObjects(column, items, count, args[8]);
        if (ok && column.failed >= 0) {
            raiseItem(items[column.failed], column, args[1], zoneName);
            ok = false;
        }
    }
    if (sequence != nullptr) {
        Py_DECREF(sequence);
    } else {
        PyBuffer_Release(&view);
    }
    if (result != nullptr) PyBuffer_Release(&out);
    if (!ok) {
        Py_XDECREF(result);
        return nullptr;
    }
    return Py_BuildValue("(NNN)", result, offsetOrNone(column.hasFirstOffset, column.firstOffset),
                         offsetOrNone(column.hasOtherOffset, column.otherOffset));
}

// Whether this build reads the system's tz database.
PyObject* hasTzDatabase(PyObject*, PyObject*) {
    return PyBool_FromLong(ts::TimeZone::hasDatabase() ? 1 : 0);
}

PyCFunction fastCall(PyObject* (*function)(PyObject*, PyObject* const*, Py_ssize_t)) noexcept {
    // CPython's own way to file a METH_FASTCALL function.
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

PyMethodDef methods[] = {
    {"strptime", fastCall(strptime), METH_FASTCALL,
     "strptime(text, format, /)\n--\n\n"
     "Parse all of text (str or bytes) with format into a datetime.datetime.\n\n"
     "Fields the format does not set are those of 1900-01-01 00:00:00; a day of\n"
     "the year (%j) without a month and day gives the date. %f takes 1 to 9\n"
     "digits, cut to the microseconds a datetime holds. With %z or %Z the result\n"
     "is aware, with a datetime.timezone of the offset read; with %s it is aware\n"
     "in UTC. Raises ValueError naming the text, the format and the byte where\n"
     "the match failed, for text left over, and for a date or time that does\n"
     "not exist (February 30, second 60) or that datetime cannot hold (year 0);\n"
     "TypeError for text or format that is not str or bytes."},
    {"parse", fastCall(parse), METH_FASTCALL,
     "parse(text, format, /)\n--\n\n"
     "The library's raw result: the nine tm fields as a tuple (None for what the\n"
     "format does not store) and where the match stopped. Use korvane_date.parse."},
    {"parse_array", fastCall(parseArray), METH_FASTCALL,
     "parse_array(values, format, coerce, nanoseconds, exact, zone, ambiguous, nonexistent, "
     "na, /)\n--\n\n"
     "Times since the epoch as an int64 array, and the offsets seen. Use\n"
     "korvane_date.parse_array or korvane_date.to_datetime."},
    {"has_tz_database", hasTzDatabase, METH_NOARGS,
     "has_tz_database()\n--\n\nWhether tz= can name zones of the system's tz database."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef moduleDef = {PyModuleDef_HEAD_INIT,
                         "_native",
                         "korvane-module-date's parser behind CPython's C API; use korvane_date.",
                         -1,
                         methods,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};

} // namespace

// The name CPython looks for: PyInit_ and the module's, which starts with _.
PyMODINIT_FUNC
PyInit__native() { // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) return nullptr;
    return PyModule_Create(&moduleDef);
}
