// Where one of a few FORMATs matches a line: at its start, or in a search
// at the first offset where one does.
#ifndef KORVANE_TIMESTAMPS_MATCH_FINDER_H
#define KORVANE_TIMESTAMPS_MATCH_FINDER_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "field_readers.h"
#include "format_plan.h"
#include "format_split.h"
#include "match_prefilter.h"

namespace korvane::timestamps {

// Where a FORMAT matched: from `begin` to `end`, into `t` and `tool`.
struct Match {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::size_t format = 0; // which of the plans
    tm t{};
    ExtraFields tool;
};

class MatchFinder {
  public:
    // Under `search`, a match neither starts nor ends inside a run of digits
    // or a run of letters. Under `toTheEnd`, a match that stops short of the
    // line's end is taken only when no FORMAT, at no offset, reaches it.
    // Under `ignoreCase`, a line no FORMAT matches as written is tried
    // again with its letters folded (names, AM/PM in any case), where the
    // plans were made with their folded forms.
    // `prefilter` false runs every FORMAT at every offset, as the
    // prefilter's tests compare.
    MatchFinder(const std::vector<FormatPlan>& plans, bool search, bool toTheEnd,
                bool ignoreCase = false, bool prefilter = true);

    // `line` holds `length` bytes and a terminator; NUL bytes inside it end
    // what the library reads, so no timestamp is read across one. Bytes of
    // the line are changed during the call and restored before it returns.
    // The earliest offset wins; at one offset, under search the longest
    // match, and otherwise (or at equal length) the earliest FORMAT.
    bool find(char* line, std::size_t length, Match& match);

  private:
    template <bool Folded> bool findIn(char* line, std::size_t length, Match& match);
    template <bool Folded> bool searchOne(char* line, char* end, Match& match);
    template <bool Folded>
    bool matchAt(const FormatPlan& plan, char* line, char* at, char* end, Match& match);

    const std::vector<FormatPlan>* plans_;
    bool search_;
    bool toTheEnd_;
    // Per plan, for one line: offsets before this one need no try (a FORMAT
    // that starts with white space fails alike all along a run of it); null
    // for the others.
    std::vector<char*> skipUntil_;
    bool skips(std::size_t plan, const char* at) const {
        return skipUntil_[plan] != nullptr && at < skipUntil_[plan];
    }
    MeridiemCache meridiem_;
    Match best_;                 // under search, the longest match yet at one start
    Match shortMatch_;           // the first match short of the end, under `toTheEnd`
    bool anyMayStart_[256] = {}; // a byte some FORMAT's match can start at
    bool ignoreCase_;
    std::string folded_; // the line with its letters folded, under ignoreCase_
    bool anyMayStartFolded_[256] = {};
    bool formatFolded_ = false; // some FORMAT has a literal letter folding changes
    // Of several FORMATs, those that may match at an offset; per FORMAT,
    // its place in the order they are run in (where no match short of the
    // end is kept, most elements first) and the FORMATs its match
    // outreaches.
    MatchPrefilter prefilter_;
    std::vector<std::size_t> rank_;
    std::vector<std::uint64_t> outreaches_;
    // The last candidates, and the order they are run in.
    std::uint64_t orderedFor_ = 0;
    std::size_t orderedCount_ = 0;
    std::size_t ordered_[MatchPrefilter::maxFormats] = {};
    std::vector<std::size_t> startsWithBlanks_; // FORMATs whose first element takes white space
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_MATCH_FINDER_H
