// --search: which bytes can begin a match of FORMAT, so that most offsets of a
// line are passed over without a parse.
#ifndef PARSE_DATE_MATCH_STARTS_H
#define PARSE_DATE_MATCH_STARTS_H

#include <string>
#include <vector>

#include "format_elements.h"

namespace parse_date {

class MatchStarts {
  public:
    // From FORMAT's first element, checked by parseFormat.
    MatchStarts(const std::string& format, const std::vector<FormatElement>& elements);

    // False when no match of FORMAT can start at `byte` (a terminator
    // stands for the end of the line).
    bool mayStartAt(char byte) const { return starts_[static_cast<unsigned char>(byte)]; }

  private:
    bool starts_[256] = {};
};

} // namespace parse_date

#endif // PARSE_DATE_MATCH_STARTS_H
