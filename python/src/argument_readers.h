// What the module's functions take from Python: texts as bytes, formats
// checked once, the rules for local times, a zone and a count of threads.
// Each reader returns null or false with a Python exception set.
#ifndef KORVANE_DATE_PYTHON_ARGUMENT_READERS_H
#define KORVANE_DATE_PYTHON_ARGUMENT_READERS_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <memory>

#include "text_parse.h"

namespace korvane_date_python {

namespace ts = korvane::timestamps;

// The bytes of a str (UTF-8) or bytes object, NUL-terminated, or null with
// an exception set; `what` names the argument in the message.
const char* bytesOf(PyObject* object, Py_ssize_t& size, const char* what);

// The checked format of `object`: the last one is kept, so a loop of calls
// with one format checks it once. ValueError for a format that can never
// match, TypeError for one that is no str or bytes.
std::shared_ptr<const ts::CheckedFormat> readFormat(PyObject* object);

// ambiguous= and nonexistent= as the Python side codes them.
korvane::timestamps::LocalRule ruleOf(long code);

// `name` (None: no zone) into `zone`; false with ValueError naming it.
bool readZone(PyObject* name, korvane::timestamps::TimeZone& zone, const char*& zoneName);

// threads=: a count, 0 for every core; false with ValueError or TypeError.
bool readThreads(PyObject* object, int& threads);

} // namespace korvane_date_python

#endif // KORVANE_DATE_PYTHON_ARGUMENT_READERS_H
