// Whether a match of a row of the table of log shapes is the timestamp the
// row describes: the library reads a number of one or two digits where the
// row writes two, and a search finds a row's text inside longer numbers;
// neither is a log's timestamp.
#ifndef KORVANE_TIMESTAMPS_SHAPE_FIT_H
#define KORVANE_TIMESTAMPS_SHAPE_FIT_H

#include <cstddef>

#include "log_shapes.h"

namespace korvane::timestamps {

// Whether the text from `begin` to `end`, which `row`'s FORMAT matched, has
// each of its fields as wide as the row writes it, and stands where the
// row's place allows in the line from `line` to `lineEnd`.
bool fitsShape(const LogShape& row, const char* line, const char* begin, const char* end,
               const char* lineEnd);

// fitsShape for one row, made ready: most matches of a row are its fields
// at their widths with one blank between them, which a byte-for-byte look
// at the row's first fixed stretch tells.
class ShapeCheck {
  public:
    ShapeCheck() = default;
    explicit ShapeCheck(const LogShape& row);

    bool fits(const char* line, const char* begin, const char* end, const char* lineEnd) const;

  private:
    const LogShape* row_ = nullptr;
    // The row's fixed stretch: its length, and where its literal bytes are.
    // A match has them there only when each field before one is as wide as
    // the row writes it (the library's numbers are digits alone).
    std::size_t fixedLength_ = 0;
    unsigned char literalAt_[16] = {};
    char literal_[16] = {};
    std::size_t literals_ = 0;
    bool endsWithDigit_ = false; // the stretch's last byte is a field's
    bool restless_ = false;      // the stretch is the whole FORMAT
    // Where in the row's FORMAT the rest starts, after the fixed stretch;
    // null when the stretch is all of it, or when the rest has no number of
    // a width to check (a fraction and an offset, as their readers take them).
    const char* rest_ = nullptr;
};

// The row of the table whose FORMAT is `format`, or -1.
int shapeRowOf(const char* format);

// A zone's abbreviation after a blank at `at` (a run of 2 to 5 capitals
// ending in T, "CET", "PDT", "AEST", and no common word such as GET or
// START; or one of the few that end otherwise, MSK): its length, or 0.
// Log levels (INFO, ERROR) are no zones. Used where a row read no zone, so that the
// time is not taken as UTC or as local time silently.
std::size_t zoneWordAfter(const char* at, const char* lineEnd);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_SHAPE_FIT_H
