/*
 * Turns a failed parse into a Python exception. A column's failure enters at raiseItem, which
 * words the message from the recorded outcome, parses the text again where that outcome says too
 * little, and then has nameItem put the index in front. parseWhole takes a single text and raises
 * by itself on failure, so raiseItem also calls it to explain a mismatch. Both parse through the
 * shared heldScratch, and both report by leaving the Python error indicator set, so callers must
 * hold the GIL.
 */
#include "python_errors.h"

#include <algorithm>

#include "argument_readers.h"
#include "mismatch.h"
#include "problem_text.h"
#include "zone_names.h"

namespace korvane_date_python {
namespace {

// repr() of a text for a message, cut at 100 characters.
PyObject* shortRepr(PyObject* text) {
    const Py_ssize_t length = PyObject_Length(text);
    if (length > 100) {
        PyObject* start = PySequence_GetSlice(text, 0, 100);
        if (start == nullptr) return nullptr;
        // The dots land after the closing quote, outside the repr, so a cut text can be told from
        // one that itself ends in dots.
        PyObject* repr = PyUnicode_FromFormat("%R...", start);
        Py_DECREF(start);
        return repr;
    }
    // PyObject_Length gives -1 with an exception set for an object without a length; that falls
    // through to here and must be cleared, since PyObject_Repr may not run with an exception
    // pending.
    PyErr_Clear();
    return PyObject_Repr(text);
}

// The copy a parse that explains a failure reads, kept so that a loop of
// calls does not allocate; only ever touched with the GIL held.
std::string heldScratch;

// Prefixes the exception set with "item N: ", as a ValueError or TypeError;
// a text that is no valid Unicode is a ValueError.
void nameItem(Py_ssize_t index) {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    // Fetching clears the indicator and hands over three references: they go either back through
    // PyErr_Restore or to the Py_XDECREF calls at the end. Normalizing then makes value a real
    // instance, whose str() is the message.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr;
    if (message == nullptr) {
        // Without a message the original exception goes back unprefixed, replacing any error
        // PyObject_Str raised.
        PyErr_Restore(type, value, traceback);
        return;
    }
    // This test has to come first: UnicodeError is a subclass of ValueError, so the branch below
    // would reuse its class, and a UnicodeDecodeError cannot be built from one message string.
    if (PyErr_GivenExceptionMatches(type, PyExc_UnicodeError)) {
        PyErr_Format(PyExc_ValueError, "item %zd: an item is not valid Unicode: %U", index,
                     message);
    } else {
        // The class raised is kept where it is a ValueError of its own
        // (pandas' OutOfBoundsDatetime), as code written for pandas catches it.
        PyObject* raised = PyErr_GivenExceptionMatches(type, PyExc_TypeError)    ? PyExc_TypeError
                           : PyErr_GivenExceptionMatches(type, PyExc_ValueError) ? type
                                                                                 : PyExc_ValueError;
        // raised may be the very object type refers to, so type is released only after this call.
        PyErr_Format(raised, "item %zd: %U", index, message);
    }
    Py_DECREF(message);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

} // namespace

void raiseMismatch(PyObject* text, PyObject* format, const std::string& why) {
    PyObject* repr = shortRepr(text);
    if (repr == nullptr) return;
    // The text is already a repr and goes in with %U; %R would quote it a second time.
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

bool parseWhole(PyObject* object, const char* text, Py_ssize_t size, PyObject* formatObject,
                const ts::CheckedFormat& format, ts::ParsedText& parsed) {
    const ts::Fit fit =
        ts::parseText(format, text, static_cast<std::size_t>(size), ts::Reach::whole, heldScratch, parsed);
    if (fit == ts::Fit::noMatch) {
        raiseMismatch(object, formatObject,
                      ts::explainMismatch(format, text, static_cast<std::size_t>(size)));
        return false;
    }
    if (fit == ts::Fit::leftOver) {
        // What is left, cut at 40 bytes, shown as the text's own type shows.
        const char* end = text + parsed.end;
        // At most 40 bytes are shown: with 60 bytes and parsed.end at 10, 50 remain and bytes 10
        // to 49 appear. The cut can split a UTF-8 character, which "replace" turns into a
        // replacement mark instead of an error.
        const Py_ssize_t length = std::min<Py_ssize_t>(text + size - end, 40);
        PyObject* rest = PyUnicode_Check(object) ? PyUnicode_DecodeUTF8(end, length, "replace")
                                                 : PyBytes_FromStringAndSize(end, length);
        if (rest == nullptr) return false;
        PyObject* shown = PyObject_Repr(rest);
        Py_DECREF(rest);
        if (shown == nullptr) return false;
        // The buffer belongs to shown, so shown is released only once the message is built. On
        // null, the conversion's own exception stands and the result is still false.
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

ErrorClasses errorClasses;

namespace {

// Returns a borrowed reference, for immediate use in PyErr_Format.
PyObject* classOr(PyObject* set) {
    return set != nullptr ? set : PyExc_ValueError;
}

} // namespace

void raiseItem(PyObject* item, const ItemFailure& failure, const ts::CheckedFormat& format,
               const ts::ArrayRules& rules, PyObject* formatObject, const char* zoneName) {
    Py_ssize_t size = 0;
    const char* text = bytesOf(item, size, "an item");
    if (text != nullptr) {
        PyObject* repr = shortRepr(item);
        if (repr == nullptr) {
            nameItem(failure.index);
            return;
        }
        // A clock change of the zone the text named, not of tz='s.
        std::string named;
        // The failure holds no zone, so the text is parsed again, with the same reach the rules
        // give the column, to see whether it named one.
        if (failure.outcome == ts::ItemOutcome::repeated || failure.outcome == ts::ItemOutcome::skipped) {
            ts::ParsedText parsed;
            const ts::Reach reach = rules.exact ? ts::Reach::whole : ts::Reach::search;
            if (ts::parseText(format, text, static_cast<std::size_t>(size), reach, heldScratch,
                          parsed) == ts::Fit::matched &&
                parsed.extra.zone != nullptr && !parsed.extra.hasOffset) {
                // zoneName will point into this string, which is why named is declared outside the
                // block and lives until the message is formatted.
                named = ts::nameOfZone(parsed.extra.zone);
                zoneName = named.c_str();
            }
        }
        switch (failure.outcome) {
        case ts::ItemOutcome::repeated:
            PyErr_Format(classOr(errorClasses.ambiguous),
                         "time data %U is ambiguous in %s: a clock change repeats it "
                         "(ambiguous='earliest' or 'latest' takes one of its two times, 'NaT' "
                         "gives NaT)",
                         repr, zoneName);
            break;
        case ts::ItemOutcome::skipped:
            PyErr_Format(classOr(errorClasses.nonexistent),
                         "time data %U is no local time in %s: a clock change skips it "
                         "(nonexistent='shift_forward' or 'shift_backward' moves it to the "
                         "change, 'NaT' gives NaT)",
                         repr, zoneName);
            break;
        case ts::ItemOutcome::outOfRange:
            PyErr_Format(classOr(errorClasses.outOfBounds),
                         "time data %U is out of the range of %s", repr,
                         rules.nanoseconds ? "datetime64[ns]" : "datetime64[us]");
            break;
        default:
            if (!rules.exact) {
                // A search has no single position where it failed, so there is no reason to add.
                PyErr_Format(PyExc_ValueError, "time data %U does not match format %R anywhere",
                             repr, formatObject);
                break;
            }
            ts::ParsedText parsed;
            // On false parseWhole has already raised. On true the text fits the format, so the
            // fault lies in the values and timeOf is asked for it.
            if (parseWhole(item, text, size, formatObject, format, parsed)) {
                // tm_year counts from 1900, so a startYear of 2024 is stored as 124. It must be
                // set before timeOf, because whether 29 February exists depends on the year.
                if (!format.readsYear) parsed.t.tm_year = rules.startYear - 1900;
                ts::TextTime time;
                std::string why;
                const char* problem = ts::timeOf(format, parsed, time, why);
                // The fallback keeps a null problem out of the std::string, and an exception is
                // raised even when timeOf finds nothing wrong.
                std::string said = problem != nullptr ? problem : "?";
                // A year-less format's 29 February, or its weekday, says
                // nothing of a year the text never had.
                if (!format.readsYear && rules.startYear == 1900) {
                    said += " (a format without a year reads the year 1900: give year=)";
                }
                raiseNoDateAndTime(item, formatObject, said.c_str());
            }
            break;
        }
        Py_DECREF(repr);
    }
    // Comes last because it rewrites the exception set above; without bytes from bytesOf the
    // switch is skipped and it works on whatever is already set.
    nameItem(failure.index);
}

} // namespace korvane_date_python
