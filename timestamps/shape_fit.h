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

// fitsShape for one row, made ready: the row's FORMAT as stretches of
// fixed width (numbers of a date and a time and literal bytes), each after
// at most one field of its own width (a name, a fraction, a blank run). A
// match that has a stretch's literal bytes at their places, and a digit as
// its last byte when a number ends it, has each number there as wide as
// the row writes it: the library's numbers are digits alone, and each
// takes at most its width.
class ShapeCheck {
  public:
    ShapeCheck() = default;
    explicit ShapeCheck(const LogShape& row);

    bool fits(const char* line, const char* begin, const char* end, const char* lineEnd) const;

  private:
    struct Stretch {
        char before = 0; // the field before it: its conversion, ' ' for blanks, 0 for none
        unsigned char length = 0;
        unsigned char literals = 0;
        bool endsWithDigit = false;
        unsigned char literalAt[12] = {};
        char literal[12] = {};
    };
    ShapePlace place_ = ShapePlace::anywhere;
    Stretch stretches_[8];
    std::size_t count_ = 0;
    std::size_t checked_ = 0; // the stretches up to the last of fixed width
    bool endsFixed_ = false;  // that one ends the FORMAT
    bool usable_ = false; // else the row is checked by its place alone
};

// The row of the table whose FORMAT is `format`, or -1.
int shapeRowOf(const char* format);

// A zone's abbreviation (zoneAbbreviationLength) after a blank at `at`:
// its length, or 0. Used where a row read no zone, so that the
// time is not taken as UTC or as local time silently.
std::size_t zoneWordAfter(const char* at, const char* lineEnd);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_SHAPE_FIT_H
