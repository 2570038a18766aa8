#include "match_finder.h"

#include <algorithm>

#include "case_fold.h"
#include "compiler_hints.h"
#include "characters.h"

namespace korvane::timestamps {

namespace {

// The next offset after `at` where a match may start: most bytes of a line
// can start none, and no match starts inside a run of digits or of letters.
// Passing over a run's inside here, before any FORMAT or the prefilter sees
// it, keeps a long run from costing its length at each of its bytes. Its
// loop is a search's hot spot, whose time moved by a third with where the
// linker put it: at a cache line's start.
KORVANE_TIMESTAMPS_LINE_ALIGNED char* nextStart(char* at, const char* end,
                                                const bool* anyMayStart) {
    do {
        ++at;
    } while (at < end &&
             (!anyMayStart[static_cast<unsigned char>(*at)] || splitsRun(at[-1], *at)));
    return at;
}

bool sameElement(const FormatPlan& a, const FormatPlan& b, std::size_t i) {
    const FormatElement& x = a.parsed.elements[i];
    const FormatElement& y = b.parsed.elements[i];
    return x.kind == y.kind &&
           a.text.compare(x.begin, x.end - x.begin, b.text, y.begin, y.end - y.begin) == 0;
}

// White space, which may take no byte.
bool takesBlanks(const FormatPlan& plan, const FormatElement& element) {
    const char conversion = plan.text[element.end - 1];
    return element.kind == FormatElement::Kind::whiteSpace ||
           (element.kind == FormatElement::Kind::directive &&
            (conversion == 'n' || conversion == 't'));
}

bool hasMeridiem(const FormatPlan& plan) {
    for (const FormatElement& element : plan.parsed.elements) {
        if (element.kind == FormatElement::Kind::directive && plan.text[element.end - 1] == 'p') {
            return true;
        }
    }
    return false;
}

// Whether a match of `longer` at an offset ends past any match of
// `shorter` there: `shorter`'s elements begin `longer`'s, and what follows
// them in `longer` takes a byte at least. The library and the layer read
// a FORMAT's elements in turn, each from where the one before stopped, so
// the shorter one stops where the longer one's part stopped. Not said of
// a 12-hour FORMAT, whose text is cut after its AM or PM.
bool outreaches(const FormatPlan& longer, const FormatPlan& shorter) {
    const std::size_t n = shorter.parsed.elements.size();
    if (n == 0 || n >= longer.parsed.elements.size() || hasMeridiem(longer) ||
        hasMeridiem(shorter) || takesBlanks(shorter, shorter.parsed.elements[n - 1])) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!sameElement(longer, shorter, i)) return false;
    }
    for (std::size_t i = n; i < longer.parsed.elements.size(); ++i) {
        if (!takesBlanks(longer, longer.parsed.elements[i])) return true;
    }
    return false;
}

// De Bruijn's sequence: the lowest bit of a word alone, times it, has a
// distinct top six bits for each place of the bit.
constexpr std::uint64_t deBruijn = 0x03F79D71B4CB0A89ULL;
constexpr unsigned char bitPlaces[64] = {
    0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
    43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
    44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};

// The place of the lowest bit set in `bits`, not 0.
std::size_t lowestBit(std::uint64_t bits) {
    return bitPlaces[((bits & (~bits + 1)) * deBruijn) >> 58];
}

MatchPrefilter prefilterOf(const std::vector<FormatPlan>& plans) {
    if (plans.size() < 2 || plans.size() > MatchPrefilter::maxFormats) return {};
    std::vector<const std::string*> formats;
    std::vector<const std::vector<FormatElement>*> elements;
    bool shapes = true;
    for (const FormatPlan& plan : plans) {
        formats.push_back(&plan.text);
        elements.push_back(&plan.parsed.elements);
        shapes = shapes && plan.shapeRow >= 0;
    }
    return MatchPrefilter(formats, elements, shapes);
}

} // namespace

MatchFinder::MatchFinder(const std::vector<FormatPlan>& plans, bool search, bool toTheEnd,
                         bool ignoreCase, bool prefilter)
    : plans_(&plans), search_(search), toTheEnd_(toTheEnd), skipUntil_(plans.size(), nullptr),
      ignoreCase_(ignoreCase) {
    for (const FormatPlan& plan : plans) {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            anyMayStart_[byte] = anyMayStart_[byte] || plan.starts.mayStartAt(c);
            anyMayStartFolded_[byte] = anyMayStartFolded_[byte] || plan.foldedStarts.mayStartAt(c);
        }
        formatFolded_ = formatFolded_ || plan.formatFolded;
        // A plan made without its folded form cannot read a folded line.
        ignoreCase_ = ignoreCase_ && plan.foldsCase;
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].starts.startsWithBlanks()) startsWithBlanks_.push_back(i);
    }
    if (!prefilter) return;
    prefilter_ = prefilterOf(plans);
    if (!prefilter_.usable()) return;
    std::vector<std::size_t> order(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        order[i] = i;
    }
    // A match short of the end is the first one found, so there the order
    // stays the given one.
    if (!toTheEnd) {
        for (std::size_t i = 0; i < plans.size(); ++i) {
            std::uint64_t outreached = 0;
            for (std::size_t j = 0; j < plans.size(); ++j) {
                if (outreaches(plans[i], plans[j])) outreached |= std::uint64_t{1} << j;
            }
            outreaches_.push_back(outreached);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            return plans[x].parsed.elements.size() > plans[y].parsed.elements.size();
        });
    }
    rank_.assign(plans.size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) {
        rank_[order[k]] = k;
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
    if (plan.shapeRow >= 0 && !plan.shapeCheck.fits(line, at, stop, end)) return false;
    match.begin = at;
    match.end = stop;
    return true;
}

bool MatchFinder::find(char* line, std::size_t length, Match& match) {
    // One FORMAT at the start of the line, the usual run, here rather than
    // through findIn, which the compiler keeps out of line.
    if (!search_ && plans_->size() == 1) {
        meridiem_ = MeridiemCache{};
        if (matchAt<false>(plans_->front(), line, line, line + length, match)) {
            match.format = 0;
            return true;
        }
    } else if (findIn<false>(line, length, match)) {
        return true;
    }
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

// One FORMAT searched for: no candidates, no order, no match to weigh.
template <bool Folded> bool MatchFinder::searchOne(char* line, char* end, Match& match) {
    const bool* const anyMayStart = Folded ? anyMayStartFolded_ : anyMayStart_;
    const FormatPlan& plan = plans_->front();
    bool hasShort = false;
    for (char* at = line;;) {
        if (!skips(0, at)) {
            if (matchAt<Folded>(plan, line, at, end, match)) {
                match.format = 0;
                if (!toTheEnd_ || match.end == end) return true;
                // Short of the end: kept, in case nothing reaches it.
                if (!hasShort) shortMatch_ = match;
                hasShort = true;
            }
            // As in findIn: a run of blanks fails alike all along.
            if (plan.starts.startsWithBlanks() && isBlank(*at)) {
                char* after = at;
                while (after < end && isBlank(*after)) {
                    ++after;
                }
                skipUntil_[0] = after + 1;
            }
        }
        if (at >= end) break;
        at = nextStart(at, end, anyMayStart);
    }
    if (!hasShort) return false;
    match = shortMatch_;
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
    // Only a FORMAT that starts with white space skips.
    for (const std::size_t i : startsWithBlanks_) {
        skipUntil_[i] = line;
    }
    if (plans_->size() == 1) return searchOne<Folded>(line, end, match);
    bool hasShort = false;
    for (char* at = line;;) {
        bool found = false; // under search, a match at `at` is in best_
        // Under the prefilter, only FORMATs that may match here run, most
        // elements first, and not one whose match would fall short of one
        // found here.
        const bool filtered = !Folded && prefilter_.usable();
        if (filtered) {
            // Lines of one input mostly give the same FORMATs: their order
            // is kept from the line before.
            const std::uint64_t candidates = prefilter_.candidates(at, end, at == line);
            if (candidates != orderedFor_) {
                orderedFor_ = candidates;
                orderedCount_ = 0;
                for (std::uint64_t left = candidates; left != 0; left &= left - 1) {
                    const std::size_t i = lowestBit(left);
                    std::size_t k = orderedCount_++;
                    for (; k > 0 && rank_[ordered_[k - 1]] > rank_[i]; --k) {
                        ordered_[k] = ordered_[k - 1];
                    }
                    ordered_[k] = i;
                }
            }
        }
        std::uint64_t outreached = 0;
        const std::size_t tries = filtered ? orderedCount_ : plans_->size();
        for (std::size_t k = 0; k < tries; ++k) {
            const std::size_t i = filtered ? ordered_[k] : k;
            if (skips(i, at)) continue;
            if (!outreaches_.empty() && (outreached >> i & 1U) != 0) continue;
            const FormatPlan& plan = (*plans_)[i];
            if (matchAt<Folded>(plan, line, at, end, match)) {
                match.format = i;
                if (toTheEnd_ && match.end != end) {
                    // Short of the end: kept, in case nothing reaches it.
                    if (!hasShort) shortMatch_ = match;
                    hasShort = true;
                } else if (plans_->size() == 1) {
                    return true;
                } else if (!found || match.end > best_.end ||
                           (match.end == best_.end && i < best_.format)) {
                    // At one start, the longest match wins, as grep -E's
                    // does, searching or not; then the FORMAT given first.
                    best_ = match;
                    found = true;
                }
                if (!outreaches_.empty()) outreached |= outreaches_[i];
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
        at = nextStart(at, end, anyMayStart);
    }
    if (!hasShort) return false;
    match = shortMatch_;
    return true;
}

} // namespace korvane::timestamps
