// A column of texts into times: items read where they lie (a list's or an
// object array's str, a fixed-width numpy array's bytes), parsed with the
// GIL released over fixed-width arrays, and over any column on several
// native threads when asked; the first item that stops the column and the
// offsets seen, in item order, whatever the threads.
#ifndef KORVANE_DATE_PYTHON_COLUMN_PARSE_H
#define KORVANE_DATE_PYTHON_COLUMN_PARSE_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <vector>

#include "text_parse.h"
#include "python_errors.h"

namespace korvane_date_python {

namespace ts = korvane::timestamps;

// The offsets the values were read with: the first, and the first (in item
// order) that differs from it.
// A zone a text named (%Z) counts as one offset, whatever offset it had then.
struct OffsetsSeen {
    Py_ssize_t firstAt = -1;
    int first = 0;
    const ts::TimeZone* firstZone = nullptr;
    Py_ssize_t otherAt = -1;
    int other = 0;
    const ts::TimeZone* otherZone = nullptr;

    void note(Py_ssize_t at, int offset, const ts::TimeZone* zone) {
        if (zone != nullptr) offset = 0;
        if (firstAt < 0) {
            firstAt = at;
            first = offset;
            firstZone = zone;
        } else if (otherAt < 0 && (offset != first || zone != firstZone)) {
            otherAt = at;
            other = offset;
            otherZone = zone;
        }
    }
};

// What a column is parsed with, and where its values go.
struct ColumnJob {
    const ts::CheckedFormat& format;
    ts::ArrayRules rules;
    bool coerce = false;
    std::int64_t* out = nullptr;
    PyObject* missing[2] = {nullptr, nullptr}; // pandas.NA and pandas.NaT, or None
    int threads = 1;
    // Formats tried in turn on an item `format` does not read, a column
    // found to mix shapes; the first that reads it wins. None usually.
    const ts::CheckedFormat* const* others = nullptr;
    std::size_t otherCount = 0;
    // Under coerce, the items that gave NaT without being missing are kept,
    // for a caller that looks at them again.
    bool keepUnread = false;
};

struct ColumnResult {
    ItemFailure failure; // the first item that stops the column
    OffsetsSeen offsets;
    std::vector<Py_ssize_t> unread; // under keepUnread, in item order
};

// Items of a list, a tuple or an object array: `count` object pointers,
// `stride` bytes apart from `base`.
struct ObjectItems {
    const char* base = nullptr;
    Py_ssize_t stride = 0;
    Py_ssize_t count = 0;
};

// A fixed-width numpy string array seen through the buffer protocol: "S"
// (bytes) or "U" (UCS-4), `width` characters an item.
struct FixedWidthItems {
    enum class Kind { none, bytes, ucs4 } kind = Kind::none;
    const char* base = nullptr;
    Py_ssize_t stride = 0;
    Py_ssize_t width = 0;
    Py_ssize_t count = 0;
};

FixedWidthItems fixedWidthOf(const Py_buffer& view);

// Each parses the column into job.out; false with an exception set (Ctrl-C,
// no memory), and the item that stops it in `result` otherwise.
bool parseObjectColumn(const ColumnJob& job, const ObjectItems& items, ColumnResult& result);
bool parseFixedWidthColumn(const ColumnJob& job, const FixedWidthItems& items,
                           ColumnResult& result);

} // namespace korvane_date_python

#endif // KORVANE_DATE_PYTHON_COLUMN_PARSE_H
