#include "match_finder.h"

#include "case_fold.h"
#include "characters.h"

namespace korvane::timestamps {

MatchFinder::MatchFinder(const std::vector<FormatPlan>& plans, bool search, bool toTheEnd,
                         bool ignoreCase)
    : plans_(&plans), search_(search), toTheEnd_(toTheEnd), skipUntil_(plans.size(), nullptr),
      ignoreCase_(ignoreCase) {
    for (const FormatPlan& plan : plans) {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            anyMayStart_[byte] = anyMayStart_[byte] || plan.starts.mayStartAt(c);
            anyMayStartFolded_[byte] = anyMayStartFolded_[byte] || plan.foldedStarts.mayStartAt(c);
        }
        formatFolded_ = formatFolded_ || plan.formatFolded;
    }
}

template <bool Folded>
bool MatchFinder::matchAt(const FormatPlan& plan, char* line, char* at, char* end, Match& match) {
    const MatchStarts& starts = Folded ? plan.foldedStarts : plan.starts;
    if (at != line && (!starts.mayStartAt(*at) || splitsRun(at[-1], *at))) return false;
    match.t = plan.start;
    match.tool = ExtraFields{};
    const CompiledFormat& compiled = Folded ? plan.foldedCompiled : plan.compiled;
    const char* stop = compiled.run(at, end, match.t, match.tool, meridiem_);
    if (stop == nullptr) return false;
    if (search_ && stop != end && stop != at && splitsRun(stop[-1], *stop)) return false;
    match.begin = at;
    match.end = stop;
    return true;
}

bool MatchFinder::find(char* line, std::size_t length, Match& match) {
    if (findIn<false>(line, length, match)) return true;
    if (!ignoreCase_) return false;
    folded_.assign(line, length);
    char* const copy = &folded_[0];
    // A line that folding leaves as it was fails again.
    if ((!foldCase(copy, copy + length) && !formatFolded_) || !findIn<true>(copy, length, match)) {
        return false;
    }
    // The same bytes of the line as written, since folding keeps lengths.
    match.begin = line + (match.begin - copy);
    match.end = line + (match.end - copy);
    return true;
}

template <bool Folded> bool MatchFinder::findIn(char* line, std::size_t length, Match& match) {
    const bool* const anyMayStart = Folded ? anyMayStartFolded_ : anyMayStart_;
    char* const end = line + length;
    meridiem_ = MeridiemCache{};
    // One FORMAT at the start of the line, the usual run: no starts to
    // skip, no match to weigh against another.
    if (!search_ && plans_->size() == 1) {
        const FormatPlan& plan = plans_->front();
        if (!matchAt<Folded>(plan, line, line, end, match)) return false;
        match.format = 0;
        return true;
    }
    for (char*& skip : skipUntil_) {
        skip = line;
    }
    bool hasShort = false;
    for (char* at = line;;) {
        bool found = false; // under search, a match at `at` is in best_
        for (std::size_t i = 0; i < plans_->size(); ++i) {
            const FormatPlan& plan = (*plans_)[i];
            if (at < skipUntil_[i]) continue;
            if (matchAt<Folded>(plan, line, at, end, match)) {
                match.format = i;
                if (toTheEnd_ && match.end != end) {
                    // Short of the end: kept, in case nothing reaches it.
                    if (!hasShort) shortMatch_ = match;
                    hasShort = true;
                } else if (plans_->size() == 1) {
                    return true;
                } else if (!found || match.end > best_.end) {
                    // At one start, the longest match wins, as grep -E's
                    // does, searching or not; then the FORMAT given first.
                    best_ = match;
                    found = true;
                }
            }
            // Leading white space in FORMAT takes a whole run of it: from
            // any byte of the run up to the first byte after it, the same
            // parse follows, which has just failed. Skipping the run keeps
            // a long one from costing its length at each of its bytes.
            if (plan.starts.startsWithBlanks() && isBlank(*at)) {
                char* after = at;
                while (after < end && isBlank(*after)) {
                    ++after;
                }
                skipUntil_[i] = after + 1;
            }
        }
        if (found) {
            match = best_;
            return true;
        }
        if (!search_ || at >= end) break;
        // Most bytes of a line can start no match: passed over at once.
        do {
            ++at;
        } while (at < end && !anyMayStart[static_cast<unsigned char>(*at)]);
    }
    if (!hasShort) return false;
    match = shortMatch_;
    return true;
}

} // namespace korvane::timestamps
