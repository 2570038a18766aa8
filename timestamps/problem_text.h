// What korvane_date and the C ABI say of a FORMAT that cannot run and of a
// text that does not fit one: one wording, so that a caller moving between
// them meets the same sentences.
#ifndef KORVANE_TIMESTAMPS_PROBLEM_TEXT_H
#define KORVANE_TIMESTAMPS_PROBLEM_TEXT_H

#include <cstddef>
#include <string>

#include "format_check.h"
#include "text_parse.h"

namespace korvane::timestamps {

// "'%Q' is no directive", for a problem parseFormat found in `format`.
std::string describeFormatProblem(const std::string& format, const FormatProblem& problem);

struct Misfit {
    std::size_t offset = 0; // the byte of the text where the failing element was tried
    std::string why;        // "%m at byte 5", with what the directive takes
};

// Where and why `text` (`size` bytes) does not fit `format`, read from its
// start. `zoneAdvice` ends the hint of %Z: how the caller gives a zone;
// `anyCase`: names were read in any case.
Misfit findMisfit(const CheckedFormat& format, const char* text, std::size_t size,
                  const char* zoneAdvice, bool anyCase);

// korvane_date's sentence of it; `anyCase` as the text was read.
inline std::string explainMismatch(const CheckedFormat& format, const char* text,
                                   std::size_t size, bool anyCase = true) {
    return findMisfit(format, text, size, "pass the zone as tz=", anyCase).why;
}

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_PROBLEM_TEXT_H
