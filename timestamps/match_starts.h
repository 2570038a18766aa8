// Searching a text: which bytes can begin a match of FORMAT, so that most
// offsets of a text are passed over without a parse.
#ifndef KORVANE_TIMESTAMPS_MATCH_STARTS_H
#define KORVANE_TIMESTAMPS_MATCH_STARTS_H

#include <string>
#include <vector>

#include "format_check.h"

namespace korvane::timestamps {

class MatchStarts {
  public:
    // From FORMAT's first element, checked by parseFormat; `anyCase`: its
    // letters in either case.
    MatchStarts(const std::string& format, const std::vector<FormatElement>& elements,
                bool anyCase = false);

    // False when no match of FORMAT can start at `byte` (a terminator
    // stands for the end of the line).
    bool mayStartAt(char byte) const { return starts_[static_cast<unsigned char>(byte)]; }

    // FORMAT's first element takes any white space, or none: every start
    // within a run of blanks gives the same parse.
    bool startsWithBlanks() const { return startsWithBlanks_; }

  private:
    bool starts_[256] = {};
    bool startsWithBlanks_ = false;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_MATCH_STARTS_H
