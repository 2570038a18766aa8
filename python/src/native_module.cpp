// korvane_date._native: the library's parse behind Python's C API. strptime
// and parse take one str or bytes; parse_array takes a list, tuple or numpy
// array and gives microseconds since the epoch, parsing fixed-width numpy
// strings with the GIL released.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <korvane/date_parser.h>
#include <korvane/format_directives.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "calendar.h"
#include "format_check.h"

namespace {

using korvane_date_python::FormatInfo;
namespace fields = DateParser::detail;

constexpr std::int64_t notATime = std::numeric_limits<std::int64_t>::min(); // NaT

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

// A checked format, for the length of a call: its text belongs to the
// format object the caller passed.
struct Format {
    const char* text = nullptr;
    unsigned short stores = 0;
    bool dateFromDayOfYear = false;

    bool read(PyObject* object);
};

// The last format checked: a loop of calls with one format checks it once.
// Only ever touched with the GIL held, and copied out before it is used.
struct LastFormat {
    PyObject* object = nullptr; // a strong reference
    Format format;
} lastFormat;

bool Format::read(PyObject* object) {
    if (object == lastFormat.object) {
        *this = lastFormat.format;
        return true;
    }
    Py_ssize_t size = 0;
    text = bytesOf(object, size, "format");
    if (text == nullptr) return false;
    const FormatInfo info = korvane_date_python::checkFormat(text, static_cast<std::size_t>(size));
    if (!info.error.empty()) {
        PyErr_Format(PyExc_ValueError, "bad format %R: %s", object, info.error.c_str());
        return false;
    }
    stores = info.stores;
    dateFromDayOfYear = (stores & fields::dayOfYearField) != 0 &&
                        (stores & (fields::monthField | fields::dayOfMonthField)) == 0;
    // Only immutable objects are kept: a str or bytes cannot change under
    // the pointer.
    if (PyUnicode_CheckExact(object) || PyBytes_CheckExact(object)) {
        PyObject* previous = lastFormat.object;
        lastFormat.object = Py_NewRef(object);
        lastFormat.format = *this;
        Py_XDECREF(previous);
    }
    return true;
}

// Every parse starts at 1900-01-01T00:00:00, as Python's strptime does.
tm startRecord() {
    tm t{};
    t.tm_mday = 1;
    return t;
}

const char* const monthNames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};

// The microseconds since the epoch of a parsed record, or the reason it is
// no time a datetime can hold (null when it is).
const char* microsecondsOf(tm& t, const Format& format, std::int64_t& out, std::string& why) {
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    if (format.dateFromDayOfYear) {
        const int days = parse_date::isLeapYear(year) ? 366 : 365;
        if (t.tm_yday >= days) {
            why = std::to_string(year) + " has " + std::to_string(days) + " days";
            return why.c_str();
        }
        parse_date::setDateFromDayOfYear(t);
    }
    if (year < 1 || year > 9999) {
        why = "year " + std::to_string(year) + " is out of range 1-9999";
        return why.c_str();
    }
    const int length = parse_date::daysInMonth(year, t.tm_mon + 1);
    if (t.tm_mday > length) {
        why = std::string(monthNames[t.tm_mon]) + ' ' + std::to_string(year) + " has " +
              std::to_string(length) + " days";
        return why.c_str();
    }
    if (t.tm_sec > 59) {
        why = "second " + std::to_string(t.tm_sec) + " is out of range 0-59";
        return why.c_str();
    }
    out = parse_date::epochSeconds(t) * 1000000;
    return nullptr;
}

// One text through the library, the whole of it; false with ValueError set.
bool parseWhole(PyObject* object, const char* text, Py_ssize_t size, PyObject* formatObject,
                const Format& format, tm& t) {
    t = startRecord();
    const char* end = DateParser::windowsStrptime(text, format.text, &t);
    if (end == nullptr) {
        raiseMismatch(object, formatObject,
                      korvane_date_python::explainMismatch(format.text, text, startRecord()));
        return false;
    }
    if (end != text + size) {
        // What is left, cut at 40 bytes, shown as the text's own type shows.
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
                          "unconverted data remains at byte " + std::to_string(end - text) + ": " +
                              restText);
        }
        Py_DECREF(shown);
        return false;
    }
    return true;
}

// strptime's and parse's two arguments: the text's bytes and the format.
bool readArguments(const char* function, PyObject* const* args, Py_ssize_t nargs, Format& format,
                   const char*& text, Py_ssize_t& size) {
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes text and format", function);
        return false;
    }
    if (!format.read(args[1])) return false;
    text = bytesOf(args[0], size, "text");
    return text != nullptr;
}

void raiseNoDateAndTime(PyObject* text, PyObject* format, const char* problem) {
    PyObject* repr = shortRepr(text);
    if (repr == nullptr) return;
    PyErr_Format(PyExc_ValueError, "time data %U (format %R) is no date and time: %s", repr, format,
                 problem);
    Py_DECREF(repr);
}

PyObject* strptime(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    Format format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("strptime", args, nargs, format, text, size)) return nullptr;
    tm t{};
    if (!parseWhole(args[0], text, size, args[1], format, t)) return nullptr;
    std::int64_t micro = 0;
    std::string why;
    if (const char* problem = microsecondsOf(t, format, micro, why)) {
        raiseNoDateAndTime(args[0], args[1], problem);
        return nullptr;
    }
    return PyDateTime_FromDateAndTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                      t.tm_min, t.tm_sec, 0);
}

// The raw record: the nine fields, None for each the format does not store
// (tm_isdst always), and where the match stopped, in characters for str.
PyObject* parse(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    Format format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("parse", args, nargs, format, text, size)) return nullptr;
    tm t = startRecord();
    const char* end = DateParser::windowsStrptime(text, format.text, &t);
    if (end == nullptr) {
        raiseMismatch(args[0], args[1],
                      korvane_date_python::explainMismatch(format.text, text, startRecord()));
        return nullptr;
    }
    Py_ssize_t stop = end - text;
    if (PyUnicode_Check(args[0])) {
        // Characters, so that text[stop:] is what is left: UTF-8 bytes that
        // start a character.
        stop = 0;
        for (const char* c = text; c < end; ++c) {
            stop += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        }
    }
    const struct {
        int value;
        unsigned short field;
    } record[9] = {{t.tm_sec, fields::secondField},   {t.tm_min, fields::minuteField},
                   {t.tm_hour, fields::hourField},    {t.tm_mday, fields::dayOfMonthField},
                   {t.tm_mon, fields::monthField},    {t.tm_year, fields::yearField},
                   {t.tm_wday, fields::weekdayField}, {t.tm_yday, fields::dayOfYearField},
                   {t.tm_isdst, fields::noField}};
    PyObject* values = PyTuple_New(9);
    if (values == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < 9; ++i) {
        PyObject* value = nullptr;
        if (record[i].field != fields::noField && (format.stores & record[i].field) != 0) {
            value = PyLong_FromLong(record[i].value);
            if (value == nullptr) {
                Py_DECREF(values);
                return nullptr;
            }
        } else {
            value = Py_NewRef(Py_None);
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

// Item `i` of a fixed-width array into `text` as UTF-8, NUL-terminated;
// false for a character that is no Unicode scalar.
bool itemText(const Py_buffer& view, const FixedWidth& kind, Py_ssize_t i, std::string& text) {
    const char* item = static_cast<const char*>(view.buf) + i * view.strides[0];
    text.clear();
    if (kind.kind == FixedWidth::Kind::bytes) {
        const void* nul = std::memchr(item, '\0', static_cast<std::size_t>(kind.width));
        const Py_ssize_t length =
            nul != nullptr ? static_cast<const char*>(nul) - item : kind.width;
        text.assign(item, static_cast<std::size_t>(length));
        return true;
    }
    for (Py_ssize_t c = 0; c < kind.width; ++c) {
        std::uint32_t code = 0;
        std::memcpy(&code, item + 4 * c, 4);
        if (code == 0) break;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            if (code >= 0xD800 && code < 0xE000) return false;
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x110000) {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

// The microseconds of one text, or false: no match, text left over, or no
// date and time a datetime can hold.
bool parseOne(const char* text, std::size_t size, const Format& format, std::int64_t& out) {
    tm t = startRecord();
    const char* end = DateParser::windowsStrptime(text, format.text, &t);
    if (end == nullptr || end != text + size) return false;
    std::string why;
    return microsecondsOf(t, format, out, why) == nullptr;
}

// For the message of an item that failed under errors="raise": the same
// reasons strptime gives.
void raiseItem(PyObject* item, Py_ssize_t index, PyObject* formatObject, const Format& format) {
    Py_ssize_t size = 0;
    tm t{};
    const char* text = bytesOf(item, size, "an item");
    if (text != nullptr && parseWhole(item, text, size, formatObject, format, t)) {
        std::int64_t micro = 0;
        std::string why;
        const char* problem = microsecondsOf(t, format, micro, why);
        raiseNoDateAndTime(item, formatObject, problem != nullptr ? problem : "?");
    }
    // Say which item: the message grows a prefix.
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr;
    if (message != nullptr) {
        PyErr_Format(type, "item %zd: %U", index, message);
        Py_DECREF(message);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    } else {
        PyErr_Restore(type, value, traceback);
    }
}

PyObject* parseArray(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 3) {
        PyErr_SetString(PyExc_TypeError, "parse_array() takes values, format and coerce");
        return nullptr;
    }
    PyObject* values = args[0];
    Format format;
    if (!format.read(args[1])) return nullptr;
    const int coerce = PyObject_IsTrue(args[2]);
    if (coerce < 0) return nullptr;

    PyObject* numpy = PyImport_ImportModule("numpy");
    if (numpy == nullptr) return nullptr;
    const Py_ssize_t count = PyObject_Length(values);
    if (count < 0) {
        Py_DECREF(numpy);
        return nullptr;
    }
    PyObject* result = PyObject_CallMethod(numpy, "empty", "ns", count, "int64");
    Py_DECREF(numpy);
    if (result == nullptr) return nullptr;
    Py_buffer out;
    if (PyObject_GetBuffer(result, &out, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
        Py_DECREF(result);
        return nullptr;
    }
    auto* micro = static_cast<std::int64_t*>(out.buf);
    Py_ssize_t failed = -1; // the first item that failed, under errors="raise"

    Py_buffer view;
    FixedWidth kind;
    if (PyObject_CheckBuffer(values) &&
        PyObject_GetBuffer(values, &view, PyBUF_FORMAT | PyBUF_STRIDES) == 0) {
        kind = fixedWidthOf(view);
        if (kind.kind == FixedWidth::Kind::none) PyBuffer_Release(&view);
    } else {
        PyErr_Clear();
    }
    if (kind.kind != FixedWidth::Kind::none) {
        // Plain memory on both sides: other threads run meanwhile.
        bool noMemory = false;
        Py_BEGIN_ALLOW_THREADS;
        try {
            std::string text;
            for (Py_ssize_t i = 0; i < count; ++i) {
                if (!itemText(view, kind, i, text) ||
                    !parseOne(text.c_str(), text.size(), format, micro[i])) {
                    micro[i] = notATime;
                    if (!coerce) {
                        failed = i;
                        break;
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            noMemory = true;
        }
        Py_END_ALLOW_THREADS;
        if (noMemory) PyErr_NoMemory();
        if (failed >= 0 && !noMemory) {
            // numpy's str_ and bytes_ are str and bytes.
            PyObject* item = PySequence_GetItem(values, failed);
            if (item != nullptr) {
                raiseItem(item, failed, args[1], format);
                Py_DECREF(item);
            }
        }
        PyBuffer_Release(&view);
        const bool ok = failed < 0 && !noMemory;
        PyBuffer_Release(&out);
        if (!ok) {
            Py_DECREF(result);
            return nullptr;
        }
        return result;
    }

    PyObject* sequence = PySequence_Fast(values, "values must be a list, tuple or array");
    if (sequence == nullptr) {
        PyBuffer_Release(&out);
        Py_DECREF(result);
        return nullptr;
    }
    PyObject** items = PySequence_Fast_ITEMS(sequence);
    for (Py_ssize_t i = 0; i < count && failed < 0; ++i) {
        PyObject* item = items[i];
        // Missing values, as pandas has them, are NaT whatever errors says.
        if (item == Py_None ||
            (PyFloat_Check(item) && PyFloat_AS_DOUBLE(item) != PyFloat_AS_DOUBLE(item))) {
            micro[i] = notATime;
            continue;
        }
        const char* text = nullptr;
        Py_ssize_t size = 0;
        if (PyUnicode_Check(item) || PyBytes_Check(item)) {
            text = bytesOf(item, size, "an item");
            if (text == nullptr) PyErr_Clear();
        }
        if (text == nullptr || !parseOne(text, static_cast<std::size_t>(size), format, micro[i])) {
            micro[i] = notATime;
            if (!coerce) failed = i;
        }
    }
    if (failed >= 0) raiseItem(items[failed], failed, args[1], format);
    Py_DECREF(sequence);
    PyBuffer_Release(&out);
    if (failed >= 0) {
        Py_DECREF(result);
        return nullptr;
    }
    return result;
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
     "the year (%j) without a month and day gives the date. Raises ValueError\n"
     "naming the text, the format and the byte where the match failed, for text\n"
     "left over, and for a date or time that does not exist (February 30,\n"
     "second 60) or that datetime cannot hold (year 0)."},
    {"parse", fastCall(parse), METH_FASTCALL,
     "parse(text, format, /)\n--\n\n"
     "The library's raw result: the nine tm fields as a tuple (None for what the\n"
     "format does not store) and where the match stopped. Use korvane_date.parse."},
    {"parse_array", fastCall(parseArray), METH_FASTCALL,
     "parse_array(values, format, coerce, /)\n--\n\n"
     "Microseconds since the epoch as an int64 array. Use korvane_date.parse_array."},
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
