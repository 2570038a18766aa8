#include "text_search.h"

#include "characters.h"

namespace korvane::timestamps {

bool searchText(const SearchableFormat& format, char* text, char* end, const tm& start, tm& t,
                ExtraFields& extra, const char*& matchBegin, const char*& matchEnd) {
    MeridiemCache cache;
    for (char* at = text; at <= end; ++at) {
        if (at != text && (!format.starts.mayStartAt(*at) || splitsRun(at[-1], *at))) continue;
        t = start;
        extra = ExtraFields{};
        const char* stop = format.compiled.run(at, end, t, extra, cache);
        if (stop != nullptr && !(stop != end && stop != at && splitsRun(stop[-1], *stop))) {
            matchBegin = at;
            matchEnd = stop;
            return true;
        }
        // A FORMAT that starts with white space fails alike all along a run
        // of it: the run is passed in one step.
        if (format.starts.startsWithBlanks() && isBlank(*at)) {
            while (at + 1 < end && isBlank(at[1])) {
                ++at;
            }
            ++at;
        }
    }
    return false;
}

} // namespace korvane::timestamps
