// How the module words a text that does not parse: ValueError naming the
// text, the format and where the match failed, "item N: " before it for an
// item of a column.
#ifndef KORVANE_DATE_PYTHON_PYTHON_ERRORS_H
#define KORVANE_DATE_PYTHON_PYTHON_ERRORS_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

#include "text_parse.h"

namespace korvane_date_python {

namespace ts = korvane::timestamps;

// ValueError: time data '...' does not match format '...': <why>.
void raiseMismatch(PyObject* text, PyObject* format, const std::string& why);

// ValueError: time data '...' (format '...') is no date and time: <problem>.
void raiseNoDateAndTime(PyObject* text, PyObject* format, const char* problem);


// One text (`object`, its bytes `text`) through the format, all of it;
// false with ValueError set.
bool parseWhole(PyObject* object, const char* text, Py_ssize_t size, PyObject* formatObject,
                const ts::CheckedFormat& format, ts::ParsedText& parsed);

// Why item `index` of a column stopped it.
struct ItemFailure {
    Py_ssize_t index = -1; // -1: none
    ts::ItemOutcome outcome = ts::ItemOutcome::noMatch;
};

// The classes a column's time out of range, ambiguous time and skipped time
// are raised as (ValueError until korvane_date sets pandas' own, which are
// ValueErrors too); each a strong reference.
struct ErrorClasses {
    PyObject* outOfBounds = nullptr;
    PyObject* ambiguous = nullptr;
    PyObject* nonexistent = nullptr;
};
extern ErrorClasses errorClasses;

// The reason `failure` stopped the column, raised for `item`.
void raiseItem(PyObject* item, const ItemFailure& failure, const ts::CheckedFormat& format,
               const ts::ArrayRules& rules, PyObject* formatObject, const char* zoneName);

} // namespace korvane_date_python

#endif // KORVANE_DATE_PYTHON_PYTHON_ERRORS_H
