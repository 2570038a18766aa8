// korvane_date._native: the library and the timestamp layer behind Python's
// C API. strptime and parse take one str or bytes; parse_array takes a list,
// tuple or numpy array and gives microseconds or nanoseconds since the epoch.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "argument_readers.h"
#include "calendar.h"
#include "column_parse.h"
#include "log_shapes.h"
#include "problem_text.h"
#include "python_errors.h"
#include "text_parse.h"
#include "zone_names.h"

namespace {

using korvane_date_python::bytesOf;
using korvane_date_python::ColumnJob;
using korvane_date_python::ColumnResult;
using korvane_date_python::parseWhole;
using korvane_date_python::raiseMismatch;
using korvane_date_python::raiseNoDateAndTime;
using korvane_date_python::readFormat;
namespace ts = korvane::timestamps;

// The copy parse reads, kept so that a loop of calls does not allocate;
// only ever touched with the GIL held.
std::string heldScratch;

// strptime's and parse's two arguments: the text's bytes and the format.
bool readArguments(const char* function, PyObject* const* args, Py_ssize_t nargs,
                   std::shared_ptr<const ts::CheckedFormat>& format, const char*& text,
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

// datetime.timezone objects by offset in minutes, made once each; an offset
// with seconds gets its own.
constexpr int offsetMinutesLimit = 24 * 60;
PyObject* zoneObjects[2 * offsetMinutesLimit + 1];

// A new reference to the timezone of an offset under a day (and
// `microseconds`, signed as it), named `name` (`length` bytes) when `name` is
// not null.
PyObject* timezoneOf(int offsetSeconds, int microseconds = 0, const char* name = nullptr,
                     std::size_t length = 0) {
    if (offsetSeconds <= -86400 || offsetSeconds >= 86400) {
        PyErr_SetString(PyExc_ValueError, "offset out of range");
        return nullptr;
    }
    const bool shared = name == nullptr && offsetSeconds % 60 == 0 && microseconds == 0;
    PyObject** slot = shared ? &zoneObjects[offsetSeconds / 60 + offsetMinutesLimit] : nullptr;
    if (slot != nullptr && *slot != nullptr) return Py_NewRef(*slot);
    PyObject* zone = nullptr;
    if (offsetSeconds == 0 && microseconds == 0 && name == nullptr) {
        zone = Py_NewRef(PyDateTime_TimeZone_UTC);
    } else {
        PyObject* delta = PyDelta_FromDSU(0, offsetSeconds, microseconds);
        if (delta == nullptr) return nullptr;
        if (name == nullptr) {
            zone = PyTimeZone_FromOffset(delta);
        } else {
            PyObject* nameObject =
                PyUnicode_DecodeASCII(name, static_cast<Py_ssize_t>(length), nullptr);
            if (nameObject != nullptr) zone = PyTimeZone_FromOffsetAndName(delta, nameObject);
            Py_XDECREF(nameObject);
        }
        Py_DECREF(delta);
        if (zone == nullptr) return nullptr;
    }
    if (slot != nullptr) *slot = Py_NewRef(zone);
    return zone;
}

// The local time a text read with the zone it named (%Z): a datetime in
// that zone as zoneinfo has it; a time the zone's clock changes skip or
// repeat is an error, as pandas raises one.
PyObject* inNamedZone(PyObject* const* args, const tm& t, const ts::TextTime& time) {
    ts::ZoneCursor cursor(*time.namedZone);
    const ts::PlacedTime placed = ts::placeLocal(cursor, time.seconds, time.nanoseconds,
                                                 ts::LocalRule::refuse, ts::LocalRule::refuse);
    const std::string name = ts::nameOfZone(time.namedZone);
    if (placed.outcome != ts::PlacedTime::Outcome::placed) {
        const std::string why = placed.outcome == ts::PlacedTime::Outcome::repeated
                                    ? "a clock change in " + name + " repeats this local time"
                                : placed.outcome == ts::PlacedTime::Outcome::skipped
                                    ? "a clock change in " + name + " skips this local time"
                                    : name + " cannot place this local time";
        raiseNoDateAndTime(args[0], args[1], why.c_str());
        return nullptr;
    }
    PyObject* module = PyImport_ImportModule("zoneinfo");
    if (module == nullptr) return nullptr;
    PyObject* zone = PyObject_CallMethod(module, "ZoneInfo", "s#", name.data(),
                                         static_cast<Py_ssize_t>(name.size()));
    Py_DECREF(module);
    if (zone == nullptr) return nullptr;
    PyObject* result = PyDateTimeAPI->DateTime_FromDateAndTime(
        t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
        static_cast<int>(time.nanoseconds / 1000), zone, PyDateTimeAPI->DateTimeType);
    Py_DECREF(zone);
    return result;
}

PyObject* strptime(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    std::shared_ptr<const ts::CheckedFormat> format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("strptime", args, nargs, format, text, size)) return nullptr;
    ts::ParsedText parsed;
    if (!parseWhole(args[0], text, size, args[1], *format, parsed)) return nullptr;
    ts::TextTime time;
    std::string why;
    if (const char* problem = ts::timeOf(*format, parsed, time, why)) {
        raiseNoDateAndTime(args[0], args[1], problem);
        return nullptr;
    }
    const auto microsecond = static_cast<int>(time.nanoseconds / 1000);
    if (!time.aware && time.namedZone != nullptr) return inNamedZone(args, parsed.t, time);
    if (!time.aware) {
        const tm& t = parsed.t;
        return PyDateTime_FromDateAndTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                          t.tm_min, t.tm_sec, microsecond);
    }
    // An instant: its wall time at the offset read, or in UTC for %s. An
    // offset read with a zone name keeps the name, as datetime keeps it.
    const int offset = time.hasOffset ? time.offset : 0;
    const int offsetMicroseconds = time.hasOffset ? time.offsetMicroseconds : 0;
    const ts::ExtraFields& extra = parsed.extra;
    const bool named = extra.offsetFromNumber && extra.zoneName != nullptr;
    // The wall time: with an offset, the local time as read (checked to be
    // one); for %s, the instant in UTC.
    int wallMicroseconds = microsecond;
    tm wall = parsed.t;
    if (!time.hasOffset) {
        wall = ts::recordOf(time.seconds);
    } else {
        wallMicroseconds = static_cast<int>(
            ts::Instant{0, parsed.extra.fractionDigits, parsed.extra.fraction, 0}.nanoseconds() /
            1000);
    }
    if (wall.tm_year + 1900 < 1 || wall.tm_year + 1900 > 9999) {
        raiseNoDateAndTime(args[0], args[1], "the time is out of range 1-9999 in UTC");
        return nullptr;
    }
    PyObject* zone =
        named ? timezoneOf(offset, offsetMicroseconds, extra.zoneName, extra.zoneNameLength)
              : timezoneOf(offset, offsetMicroseconds);
    if (zone == nullptr) return nullptr;
    PyObject* result = PyDateTimeAPI->DateTime_FromDateAndTime(
        wall.tm_year + 1900, wall.tm_mon + 1, wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec,
        wallMicroseconds, zone, PyDateTimeAPI->DateTimeType);
    Py_DECREF(zone);
    return result;
}

// The raw record: the nine fields, None for each the format does not store
// (tm_isdst always), and where the match stopped, in characters for str.
PyObject* parse(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    std::shared_ptr<const ts::CheckedFormat> format;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    if (!readArguments("parse", args, nargs, format, text, size)) return nullptr;
    ts::ParsedText parsed;
    if (ts::parseText(*format, text, static_cast<std::size_t>(size), ts::Reach::prefix,
                                       heldScratch, parsed, false) != ts::Fit::matched) {
        // The raw record reads names in the library's case alone.
        raiseMismatch(args[0], args[1],
                      ts::explainMismatch(*format, text, static_cast<std::size_t>(size), false));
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

// An offset in seconds, or the name of the zone a text named, or None.
PyObject* offsetOrNone(bool has, int offset, const ts::TimeZone* zone) {
    if (!has) return Py_NewRef(Py_None);
    if (zone == nullptr) return PyLong_FromLong(offset);
    const std::string name = ts::nameOfZone(zone);
    return PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
}

// numpy's ndarray type, its empty() and the int64 dtype, looked up once: a
// call on one item would spend most of its time finding them. Held for
// the life of the process, as numpy is, once imported.
struct Numpy {
    PyObject* arrayType = nullptr;
    PyObject* empty = nullptr;
    PyObject* int64 = nullptr;
} numpyHandles;

bool haveNumpy() {
    if (numpyHandles.int64 != nullptr) return true;
    PyObject* numpy = PyImport_ImportModule("numpy");
    if (numpy == nullptr) return false;
    PyObject* arrayType = PyObject_GetAttrString(numpy, "ndarray");
    PyObject* empty = PyObject_GetAttrString(numpy, "empty");
    PyObject* int64 = PyObject_CallMethod(numpy, "dtype", "s", "int64");
    Py_DECREF(numpy);
    if (arrayType == nullptr || empty == nullptr || int64 == nullptr) {
        Py_XDECREF(arrayType);
        Py_XDECREF(empty);
        Py_XDECREF(int64);
        return false;
    }
    numpyHandles = {arrayType, empty, int64};
    return true;
}

// A new int64 array of `count` items, or null with an exception set.
PyObject* newInt64Array(Py_ssize_t count) {
    PyObject* size = PyLong_FromSsize_t(count);
    if (size == nullptr) return nullptr;
    PyObject* array = PyObject_CallFunctionObjArgs(numpyHandles.empty, size, numpyHandles.int64,
                                                   nullptr);
    Py_DECREF(size);
    return array;
}

// The pointers of a one-dimensional object array, where they lie: numpy
// gives object arrays no buffer, but their interface says where the items
// are. False (no exception) for anything else.
bool objectArrayItems(PyObject* values, korvane_date_python::ObjectItems& items) {
    if (PyObject_TypeCheck(values, reinterpret_cast<PyTypeObject*>(numpyHandles.arrayType)) == 0) {
        return false;
    }
    PyObject* interface = PyObject_GetAttrString(values, "__array_interface__");
    bool found = false;
    if (interface != nullptr && PyDict_Check(interface)) {
        PyObject* typestr = PyDict_GetItemString(interface, "typestr");
        PyObject* shape = PyDict_GetItemString(interface, "shape");
        PyObject* data = PyDict_GetItemString(interface, "data");
        PyObject* strides = PyDict_GetItemString(interface, "strides");
        const char* type = typestr != nullptr ? PyUnicode_AsUTF8(typestr) : nullptr;
        if (type != nullptr && std::strcmp(type, "|O") == 0 && shape != nullptr &&
            PyTuple_Check(shape) && PyTuple_GET_SIZE(shape) == 1 && data != nullptr &&
            PyTuple_Check(data) && PyTuple_GET_SIZE(data) == 2) {
            const Py_ssize_t count = PyLong_AsSsize_t(PyTuple_GET_ITEM(shape, 0));
            void* base = PyLong_AsVoidPtr(PyTuple_GET_ITEM(data, 0));
            Py_ssize_t stride = static_cast<Py_ssize_t>(sizeof(PyObject*));
            if (strides != nullptr && strides != Py_None && PyTuple_Check(strides) &&
                PyTuple_GET_SIZE(strides) == 1) {
                stride = PyLong_AsSsize_t(PyTuple_GET_ITEM(strides, 0));
            }
            if (PyErr_Occurred() == nullptr && (base != nullptr || count == 0)) {
                items.base = static_cast<const char*>(base);
                items.stride = stride;
                items.count = count;
                found = true;
            }
        }
    }
    Py_XDECREF(interface);
    PyErr_Clear();
    return found;
}

// The items a coerced column gave NaT without being missing, as an int64
// numpy array.
PyObject* unreadArray(const std::vector<Py_ssize_t>& items) {
    PyObject* array = newInt64Array(static_cast<Py_ssize_t>(items.size()));
    if (array == nullptr) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(array, &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
        Py_DECREF(array);
        return nullptr;
    }
    auto* out = static_cast<std::int64_t*>(view.buf);
    for (std::size_t k = 0; k < items.size(); ++k) {
        out[k] = static_cast<std::int64_t>(items[k]);
    }
    PyBuffer_Release(&view);
    return array;
}

// parse_array(values, format, coerce, nanoseconds, exact, zone, ambiguous,
// nonexistent, missing, threads, year[, unread]) -> (int64 array, first
// offset, another offset[, the unread items]); missing holds pandas.NA and
// pandas.NaT (or None); format is one or a tuple of formats, tried in turn
// on each item; unread=True adds the items coerce made NaT that were not
// missing, as an int64 array.
PyObject* parseArray(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 11 && nargs != 12) {
        PyErr_SetString(PyExc_TypeError,
                        "parse_array() takes values, format, coerce, nanoseconds, exact, zone, "
                        "ambiguous, nonexistent, missing, threads, year[, unread]");
        return nullptr;
    }
    PyObject* values = args[0];
    if (PyUnicode_Check(values) || PyBytes_Check(values)) {
        PyErr_Format(PyExc_TypeError,
                     "values must be a list, tuple or array of texts, not one %.100s",
                     Py_TYPE(values)->tp_name);
        return nullptr;
    }
    // One format, or a tuple of them: a column that mixes shapes, each item
    // read by the first that reads it, and named in an error by the first.
    PyObject* formatArgument = args[1];
    std::vector<std::shared_ptr<const ts::CheckedFormat>> held;
    std::vector<const ts::CheckedFormat*> others;
    if (PyTuple_Check(formatArgument)) {
        const Py_ssize_t formats = PyTuple_GET_SIZE(formatArgument);
        if (formats == 0) {
            PyErr_SetString(PyExc_TypeError, "format must be a text or a tuple of texts");
            return nullptr;
        }
        for (Py_ssize_t k = 1; k < formats; ++k) {
            held.push_back(readFormat(PyTuple_GET_ITEM(formatArgument, k)));
            if (held.back() == nullptr) return nullptr;
            others.push_back(held.back().get());
        }
        formatArgument = PyTuple_GET_ITEM(formatArgument, 0);
    }
    const std::shared_ptr<const ts::CheckedFormat> format = readFormat(formatArgument);
    if (format == nullptr) return nullptr;
    ts::ArrayRules rules;
    const int coerce = PyObject_IsTrue(args[2]);
    const int nanoseconds = PyObject_IsTrue(args[3]);
    const int exact = PyObject_IsTrue(args[4]);
    if (coerce < 0 || nanoseconds < 0 || exact < 0) return nullptr;
    rules.nanoseconds = nanoseconds != 0;
    rules.exact = exact != 0;
    rules.repeated = korvane_date_python::ruleOf(PyLong_AsLong(args[6]));
    rules.skipped = korvane_date_python::ruleOf(PyLong_AsLong(args[7]));
    if (PyErr_Occurred() != nullptr) return nullptr;
    ts::TimeZone zone;
    const char* zoneName = nullptr;
    if (!korvane_date_python::readZone(args[5], zone, zoneName)) return nullptr;
    rules.zone = args[5] != Py_None ? &zone : nullptr;
    ColumnJob job{*format, rules, coerce != 0, nullptr, {nullptr, nullptr}, 1};
    if (!PyTuple_Check(args[8]) || PyTuple_GET_SIZE(args[8]) != 2) {
        PyErr_SetString(PyExc_TypeError, "missing must be a tuple of two values");
        return nullptr;
    }
    if (nargs == 12) {
        const int keep = PyObject_IsTrue(args[11]);
        if (keep < 0) return nullptr;
        job.keepUnread = keep != 0;
    }
    job.others = others.data();
    job.otherCount = others.size();
    job.missing[0] = PyTuple_GET_ITEM(args[8], 0);
    job.missing[1] = PyTuple_GET_ITEM(args[8], 1);
    if (!korvane_date_python::readThreads(args[9], job.threads)) return nullptr;
    if (args[10] != Py_None) {
        // The year of a format that reads none: a datetime's, 1 to 9999.
        const long year = PyLong_AsLong(args[10]);
        if (year == -1 && PyErr_Occurred() != nullptr) return nullptr;
        if (year < 1 || year > 9999) {
            PyErr_Format(PyExc_ValueError, "year must be 1 to 9999, not %ld", year);
            return nullptr;
        }
        rules.startYear = job.rules.startYear = static_cast<int>(year);
    }

    if (!haveNumpy()) return nullptr;
    // The values where they lie: a fixed-width string array's buffer, an
    // object array's pointers, a list's or tuple's items; anything else is
    // made a list first. Their own count, never a __len__ that may differ.
    Py_buffer view;
    bool hasView = false;
    korvane_date_python::FixedWidthItems fixed;
    korvane_date_python::ObjectItems objects;
    PyObject* sequence = nullptr;
    const bool listOrTuple = PyList_CheckExact(values) || PyTuple_CheckExact(values);
    if (!listOrTuple && PyObject_CheckBuffer(values) &&
        PyObject_GetBuffer(values, &view, PyBUF_FORMAT | PyBUF_STRIDES) == 0) {
        fixed = korvane_date_python::fixedWidthOf(view);
        hasView = fixed.kind != korvane_date_python::FixedWidthItems::Kind::none;
        if (!hasView) PyBuffer_Release(&view);
    } else {
        PyErr_Clear();
    }
    if (!hasView && (listOrTuple || !objectArrayItems(values, objects))) {
        // A dict or a set would be read as its keys, in an order of its own.
        if (PyDict_Check(values) || PyAnySet_Check(values)) {
            PyErr_Format(PyExc_TypeError, "values must be a list, tuple or array of texts, not %s",
                         Py_TYPE(values)->tp_name);
            return nullptr;
        }
        sequence = PySequence_Fast(values, "values must be a list, tuple or array of texts");
        if (sequence == nullptr) return nullptr;
        objects.base = reinterpret_cast<const char*>(PySequence_Fast_ITEMS(sequence));
        objects.stride = static_cast<Py_ssize_t>(sizeof(PyObject*));
        objects.count = PySequence_Fast_GET_SIZE(sequence);
    }
    const Py_ssize_t count = hasView ? fixed.count : objects.count;
    // The array the values are written into once, which becomes the result.
    PyObject* result = newInt64Array(count);
    Py_buffer out;
    if (result != nullptr &&
        PyObject_GetBuffer(result, &out, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) {
        Py_CLEAR(result);
    }
    bool ok = result != nullptr;
    ColumnResult column;
    if (ok) {
        job.out = static_cast<std::int64_t*>(out.buf);
        ok = hasView ? korvane_date_python::parseFixedWidthColumn(job, fixed, column)
                     : korvane_date_python::parseObjectColumn(job, objects, column);
    }
    if (ok && column.failure.index >= 0) {
        // numpy's str_ and bytes_ are str and bytes.
        PyObject* item =
            PySequence_GetItem(sequence != nullptr ? sequence : values, column.failure.index);
        if (item != nullptr) {
            korvane_date_python::raiseItem(item, column.failure, *format, rules, formatArgument,
                                           zoneName);
            Py_DECREF(item);
        }
        ok = false;
    }
    Py_XDECREF(sequence);
    if (hasView) PyBuffer_Release(&view);
    if (result != nullptr) PyBuffer_Release(&out);
    if (!ok) {
        Py_XDECREF(result);
        return nullptr;
    }
    const korvane_date_python::OffsetsSeen& seen = column.offsets;
    if (!job.keepUnread) {
        return Py_BuildValue("(NNN)", result,
                             offsetOrNone(seen.firstAt >= 0, seen.first, seen.firstZone),
                             offsetOrNone(seen.otherAt >= 0, seen.other, seen.otherZone));
    }
    PyObject* unread = unreadArray(column.unread);
    if (unread == nullptr) {
        Py_DECREF(result);
        return nullptr;
    }
    return Py_BuildValue("(NNNN)", result,
                         offsetOrNone(seen.firstAt >= 0, seen.first, seen.firstZone),
                         offsetOrNone(seen.otherAt >= 0, seen.other, seen.otherZone), unread);
}

// Whether this build reads the system's tz database.
PyObject* hasTzDatabase(PyObject*, PyObject*) {
    return PyBool_FromLong(ts::TimeZone::hasDatabase() ? 1 : 0);
}

// The classes korvane_date raises a column's time out of range, ambiguous
// and skipped times as: pandas' own, so that code written for pandas
// catches ours.
PyObject* setErrorClasses(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    if (nargs != 3) {
        PyErr_SetString(PyExc_TypeError, "_set_error_classes() takes three classes");
        return nullptr;
    }
    PyObject** slots[3] = {&korvane_date_python::errorClasses.outOfBounds,
                           &korvane_date_python::errorClasses.ambiguous,
                           &korvane_date_python::errorClasses.nonexistent};
    for (Py_ssize_t i = 0; i < 3; ++i) {
        if (PyType_Check(args[i]) == 0 || PyObject_IsSubclass(args[i], PyExc_ValueError) != 1) {
            PyErr_SetString(PyExc_TypeError, "each error class must be a ValueError");
            return nullptr;
        }
    }
    for (Py_ssize_t i = 0; i < 3; ++i) {
        Py_XSETREF(*slots[i], Py_NewRef(args[i]));
    }
    Py_RETURN_NONE;
}

// The table of timestamp shapes detection tries, as the layer has it:
// (FORMAT, what writes it, the row with day and month swapped or -1).
PyObject* logShapes(PyObject*, PyObject*) {
    using korvane::timestamps::logShapeCount;
    using korvane::timestamps::logShapes;
    PyObject* rows = PyTuple_New(static_cast<Py_ssize_t>(logShapeCount));
    if (rows == nullptr) return nullptr;
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        PyObject* row = Py_BuildValue("(ssi)", logShapes[i].format, logShapes[i].name,
                                      logShapes[i].dayMonthSwapped);
        if (row == nullptr) {
            Py_DECREF(rows);
            return nullptr;
        }
        PyTuple_SET_ITEM(rows, static_cast<Py_ssize_t>(i), row);
    }
    return rows;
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
     "missing, threads, year, unread=False, /)\n--\n\n"
     "Times since the epoch as an int64 array, and the offsets seen. Use\n"
     "korvane_date.parse_array or korvane_date.to_datetime."},
    {"_set_error_classes", fastCall(setErrorClasses), METH_FASTCALL,
     "_set_error_classes(out_of_bounds, ambiguous, nonexistent, /)\n--\n\n"
     "The ValueError classes a column's failures are raised as."},
    {"log_shapes", logShapes, METH_NOARGS,
     "log_shapes()\n--\n\nThe table of timestamp shapes detection tries: (FORMAT, what writes "
     "it,\nthe row with day and month swapped or -1)."},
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
