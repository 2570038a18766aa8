// Where FORMAT matches a line: at its start, or with --search at the first
// offset where it does.
#ifndef PARSE_DATE_MATCH_FINDER_H
#define PARSE_DATE_MATCH_FINDER_H

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "format_elements.h"
#include "match_starts.h"

namespace parse_date {

// Where FORMAT matched: from `begin` to `end`, into `t`.
struct Match {
    const char* begin = nullptr;
    const char* end = nullptr;
    tm t{};
};

class MatchFinder {
  public:
    // `restAllowed`: input may follow the match, so a 12-hour time may be
    // followed by text. Under `search`, a match neither starts nor ends
    // inside a run of digits or a run of letters.
    MatchFinder(const std::string& format, const std::vector<FormatElement>& elements, bool search,
                bool restAllowed);

    // `line` holds `length` bytes and a terminator; NUL bytes inside it end
    // what the library reads, so no timestamp is read across one. Bytes of
    // the line are changed during the call and restored before it returns.
    bool find(char* line, std::size_t length, const tm& start, Match& match) const;

  private:
    bool parseAt(char* at, char* end, const tm& start, char*& meridiem, Match& match) const;

    const std::string& format_;
    MatchStarts starts_;
    bool search_;
    bool startsWithBlanks_ = false; // FORMAT's first element takes any white space
    bool cutAfterMeridiem_ = false; // FORMAT has %p, and a rest may follow it
};

} // namespace parse_date

#endif // PARSE_DATE_MATCH_FINDER_H
