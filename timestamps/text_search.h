// A timestamp found inside a text: the first offset where a FORMAT matches,
// never starting or ending inside a run of digits or of letters.
#ifndef KORVANE_TIMESTAMPS_TEXT_SEARCH_H
#define KORVANE_TIMESTAMPS_TEXT_SEARCH_H

#include <ctime>

#include "characters.h"
#include "field_readers.h"
#include "format_split.h"
#include "match_starts.h"

namespace korvane::timestamps {

struct SearchableFormat {
    const CompiledFormat& compiled;
    const MatchStarts& starts;
};

// The first match in [text, end) (a terminator at `end`; bytes changed during
// the call and restored): true with its bounds, `t` and `extra` filled from
// `start`.
bool searchText(const SearchableFormat& format, char* text, char* end, const tm& start, tm& t,
                ExtraFields& extra, const char*& matchBegin, const char*& matchEnd);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_TEXT_SEARCH_H
