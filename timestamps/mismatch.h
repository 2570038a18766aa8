// Where an input stops fitting a FORMAT, for a front end's failure message.
#ifndef KORVANE_TIMESTAMPS_MISMATCH_H
#define KORVANE_TIMESTAMPS_MISMATCH_H

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "format_check.h"

namespace korvane::timestamps {

struct Mismatch {
    std::size_t element = 0; // the index of the element that failed
    std::size_t offset = 0;  // where in the input it was tried
};

// For an input that the whole FORMAT does not fit, parsed from `start`. A
// walk that fits a prefix of the elements also fits every shorter one, so the
// element is found by bisection: a few parses, however long FORMAT is.
// `elements` is not empty. The input's bytes are changed during the call and
// restored. `anyCase`: names, AM/PM, zone words and literal letters are read
// in any case, as the any-case reading reads them.
Mismatch findMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                      std::string& input, const tm& start, bool anyCase = false);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_MISMATCH_H
