/*
 * Turns Python arguments into the C++ values that parsing works with, setting a Python exception
 * where an argument is unusable. Text goes through bytesOf, which readFormat also uses before it
 * checks a format and remembers the result. That one-entry memory is the state calls share, so
 * readFormat needs the GIL. The zone and thread readers write to their out-parameters, while
 * ruleOf maps a code and cannot fail.
 */
#include "argument_readers.h"

#include <cstring>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "problem_text.h"

namespace korvane_date_python {
namespace {

// The last format checked. Only ever touched with the GIL held; a call
// keeps its own reference to the checked format, so a later call may
// replace it meanwhile.
struct LastFormat {
    // Holding the reference keeps the address from being reused by a new object, which the pointer
    // comparison in readFormat would take for this format.
    PyObject* object = nullptr; // a strong reference
    std::shared_ptr<const ts::CheckedFormat> format;
} lastFormat;

} // namespace

// The result points into storage owned by `object`, so it is valid only while the caller keeps
// that object alive.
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
    // Code that reads up to the terminator would stop early at an inner NUL, so the length and the
    // text must agree.
    if (data != nullptr && std::memchr(data, '\0', static_cast<std::size_t>(size)) != nullptr) {
        PyErr_Format(PyExc_ValueError, "%s contains a NUL character", what);
        return nullptr;
    }
    return data;
}

std::shared_ptr<const ts::CheckedFormat> readFormat(PyObject* object) {
    // Compares identity, not content: an equal string in another object is checked again and takes
    // over the entry.
    if (object == lastFormat.object) return lastFormat.format;
    Py_ssize_t size = 0;
    const char* text = bytesOf(object, size, "format");
    if (text == nullptr) return nullptr;
    auto format =
        std::make_shared<const ts::CheckedFormat>(std::string(text, static_cast<std::size_t>(size)));
    if (format->parsed.problem.kind != ts::FormatProblem::Kind::none) {
        PyErr_Format(PyExc_ValueError, "bad format %R: %s", object, ts::describeFormatProblem(format->text, format->parsed.problem).c_str());
        return nullptr;
    }
    // Only immutable objects are kept: a str or bytes cannot change.
    if (PyUnicode_CheckExact(object) || PyBytes_CheckExact(object)) {
        // The old object is released last, once both fields describe the new format.
        PyObject* previous = lastFormat.object;
        lastFormat.object = Py_NewRef(object);
        lastFormat.format = format;
        Py_XDECREF(previous);
    }
    return format;
}

// Code 0 and any unlisted code give `refuse`.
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

// For None, `zone` stays as the caller made it. Otherwise `zoneName` points into the str's own
// UTF-8 copy and must not outlive `name`.
bool readZone(PyObject* name, ts::TimeZone& zone, const char*& zoneName) {
    zoneName = "UTC";
    if (name == Py_None) return true;
    zoneName = PyUnicode_AsUTF8(name);
    if (zoneName == nullptr) return false;
    if (ts::TimeZone::load(zoneName, zone)) return true;
    PyErr_Format(PyExc_ValueError,
                 ts::TimeZone::hasDatabase()
                     ? "tz takes UTC, an offset (+01:00) or a zone of the system's tz "
                       "database (Europe/Paris), not %R"
                     : "tz takes only UTC or an offset (+01:00) in this build, which has "
                       "no tz database, not %R",
                 name);
    return false;
}

namespace {

// The cores this process may run on: where it is held to some (taskset, a
// cgroup's cpuset, a container), those, not all the machine has.
int coresAvailable() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    // Also reached when the affinity call fails; the standard lets this return 0 for unknown,
    // which becomes 1.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

} // namespace

bool readThreads(PyObject* object, int& threads) {
    // bool is a subclass of int, so True would otherwise pass as 1.
    if (!PyLong_Check(object) || PyBool_Check(object)) {
        PyErr_Format(PyExc_TypeError, "threads must be an int, not %.100s",
                     Py_TYPE(object)->tp_name);
        return false;
    }
    const long count = PyLong_AsLong(object);
    // -1 is also a legal value: a real -1 sets no exception and falls to the range check, while an
    // int too big for long leaves OverflowError set.
    if (count == -1 && PyErr_Occurred() != nullptr) return false;
    if (count < 0 || count > 1024) {
        PyErr_Format(PyExc_ValueError,
                     "threads must be 0 (every core) or a count from 1 to 1024, not %ld", count);
        return false;
    }
    threads = count == 0 ? coresAvailable() : static_cast<int>(count);
    return true;
}

} // namespace korvane_date_python
