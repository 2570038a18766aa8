// The timestamp shapes common logs and data carry, for finding a FORMAT
// that is not given (parse-date's --detect and -F auto, korvane_date without
// a format): a row a shape, in the order detection prefers them when they
// read the same text. Data only.
//
// The rule a row is taken by, in both front ends:
// - Each field is as wide as the row writes it: %Y four digits, %y %m %d
//   %H %M %S two, %j three, %I and %e one or two (shape_fit.h): "17/06/09"
//   is no %Y/%m/%d.
// - A match neither starts nor ends inside a longer number ("0/0/1/25/3",
//   "10.2019031300"), and a row's `place` says where else it may stand: a
//   number (%Q, %s) only as a whole field at the line's start or as a
//   key's value, klog only after its level letter or at the line's start.
// - Between rows, the row that reads the most of each line wins (an offset
//   or a zone's word after a space belongs to the timestamp), then the row
//   that reads the most lines; a row is taken only where most of its lines
//   have it at one place (the same field, or the same byte from the
//   start). Rows that read a text's day and month swapped are told apart
//   by a value over 12, or else by the caller's word (day first or not).
// - A zone's abbreviation after the time that the row does not read is
//   never dropped: detection refuses and names it. Given a zone, the rows
//   with %Z read it, and the zone must have it at the time read.
#ifndef KORVANE_TIMESTAMPS_LOG_SHAPES_H
#define KORVANE_TIMESTAMPS_LOG_SHAPES_H

#include <cstddef>

namespace korvane::timestamps {

// Where in a line a row's match may stand, beyond inside no longer number.
enum class ShapePlace : unsigned char {
    anywhere,
    // A number alone: at the line's start, or a whole field after a key's
    // ":" or "=", an opening bracket, a quote or a comma, never inside a
    // message's words ("order 4000000000 declined").
    numberField,
    // Right after a level letter (I, W, E or F) that starts a word, or at
    // the start of the line or value: never after other text, where
    // "03-23 09:16" would give the month 2 from its "23".
    levelLetter,
};

struct LogShape {
    const char* format;
    const char* name; // what logs carry it, for the manual and the tests
    // The row that reads the same text with day and month swapped; -1 for
    // none. The lines decide between the two by a value over 12.
    int dayMonthSwapped;
    ShapePlace place = ShapePlace::anywhere;
};

// The table's rows; the definition fails to compile when they disagree.
constexpr std::size_t logShapeCount = 56;
extern const LogShape logShapes[logShapeCount];

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_LOG_SHAPES_H
