// Which of a few FORMATs may match a text at a given offset, told at once
// for all of them by one automaton over the text's bytes, so that a search
// over many FORMATs runs only those that can. Each FORMAT is read as a
// looser language than its own: a number as one to as many digits as it
// takes, a name as three to nine letters, white space as any run of bytes
// that are neither digits nor letters, and from the first directive that
// is not one of the plain ones on, anything. A FORMAT the automaton rules
// out cannot match; one it lets through is run as before.
#ifndef KORVANE_TIMESTAMPS_MATCH_PREFILTER_H
#define KORVANE_TIMESTAMPS_MATCH_PREFILTER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler_hints.h"
#include "format_check.h"

namespace korvane::timestamps {

class MatchPrefilter {
  public:
    // At most 64 FORMATs, each checked by parseFormat.
    static constexpr std::size_t maxFormats = 64;

    MatchPrefilter();
    // Under `fixedWidths` the numbers of a date and a time take their whole
    // width, as rows of the table of log shapes are read.
    MatchPrefilter(const std::vector<const std::string*>& formats,
                   const std::vector<const std::vector<FormatElement>*>& elements,
                   bool fixedWidths = false);
    MatchPrefilter(MatchPrefilter&&) noexcept;
    MatchPrefilter& operator=(MatchPrefilter&&) noexcept;
    ~MatchPrefilter();

    // False without FORMATs or with too many: then every FORMAT may match
    // everywhere.
    bool usable() const { return automaton_ != nullptr; }

    // The FORMATs that may match the text from `at` to `end`, a bit each.
    // The automaton's states are made as texts first reach them, up to a
    // bound past which a text that needs a new one gets every FORMAT.
    // Under `kept`, the text read is kept for the next call under it (the
    // caller's lines, each from its start, mostly alike).
    std::uint64_t candidates(const char* at, const char* end, bool kept = false) {
        if (finished_.front() != 0) return accepted_.front();
        const auto size = static_cast<std::size_t>(end - at);
        // The automaton sees classes only, and every digit is of one: a
        // text with the last one's bytes but for other digits in the same
        // places takes it the same way, to the same answer.
        if (kept && lastLength_ != 0 && (lastAtEnd_ ? size == lastLength_ : size >= lastLength_) &&
            sameShape(at)) {
            return lastAnswer_;
        }
        // The table in a local: a byte's load could alias the members.
        const std::uint32_t* next = next_.data();
        std::uint32_t row = 0; // the state's first entry in next_
        for (const char* p = at; p != end; ++p) {
            const unsigned char byteClass = classOf_[static_cast<unsigned char>(*p)];
            std::uint32_t to = next[row + byteClass];
            if (to >= finishedBit) {
                if (to == unknown) {
                    to = reach(row / classCount_, byteClass);
                    if (to == unknown) {
                        if (kept) lastLength_ = 0;
                        return every_;
                    }
                    next = next_.data();
                }
                if (to >= finishedBit) {
                    const std::uint64_t answer = accepted_[(to - finishedBit) / classCount_];
                    return kept ? remember(at, static_cast<std::size_t>(p + 1 - at), false, answer)
                                : answer;
                }
            }
            row = to;
        }
        const std::uint64_t answer = accepted_[row / classCount_];
        return kept ? remember(at, size, true, answer) : answer;
    }

  private:
    // An entry of next_ is the state it leads to times classCount_, plus
    // finishedBit where that state has no FORMAT left to follow; unknown
    // where the state is not made yet.
    static constexpr std::uint32_t finishedBit = std::uint32_t{1} << 31;
    static constexpr std::uint32_t unknown = 0xFFFFFFFF;
    class Automaton;

    std::uint32_t reach(std::uint32_t state, unsigned char byteClass);

    // The last text the automaton read, as far as it read it: kept when it
    // is short, and when the digits are one class.
    static constexpr std::size_t keptBytes = 32;
    std::uint64_t remember(const char* at, std::size_t length, bool atEnd, std::uint64_t answer) {
        if (length <= keptBytes && digitsAlike_) {
            std::memcpy(last_, at, length);
            lastLength_ = length;
            lastAtEnd_ = atEnd;
            lastAnswer_ = answer;
        } else {
            lastLength_ = 0;
        }
        return answer;
    }

    // Whether the first lastLength_ bytes at `at` are last_'s, but for
    // digits in place of digits.
    bool sameShape(const char* at) const {
        std::size_t i = 0;
#if KORVANE_TIMESTAMPS_SSE2
        const auto fits = [](__m128i x, __m128i y) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i nine = _mm_set1_epi8(9);
            const __m128i base = _mm_set1_epi8('0');
            const __m128i xDigit = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(x, base), nine), zero);
            const __m128i yDigit = _mm_cmpeq_epi8(_mm_subs_epu8(_mm_sub_epi8(y, base), nine), zero);
            const __m128i alike = _mm_or_si128(_mm_cmpeq_epi8(x, y), _mm_and_si128(xDigit, yDigit));
            return _mm_movemask_epi8(alike) == 0xFFFF;
        };
        if (lastLength_ >= 16) {
            // The first sixteen bytes and the last sixteen, which overlap
            // them when fewer than 32 were read.
            const std::size_t tail = lastLength_ - 16;
            return fits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_))) &&
                   fits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + tail)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_ + tail)));
        }
#endif
        for (; i < lastLength_; ++i) {
            const bool digits = at[i] >= '0' && at[i] <= '9' && last_[i] >= '0' && last_[i] <= '9';
            if (at[i] != last_[i] && !digits) return false;
        }
        return true;
    }

    unsigned char classOf_[256] = {};
    std::uint32_t classCount_ = 0;
    std::uint64_t every_ = 0;
    std::vector<std::uint32_t> next_;     // state × class
    std::vector<std::uint64_t> accepted_; // per state: FORMATs that may have matched
    std::vector<unsigned char> finished_; // per state: no FORMAT left to follow
    std::unique_ptr<Automaton> automaton_;
    bool digitsAlike_ = false; // every digit is of one class
    char last_[keptBytes] = {};
    std::size_t lastLength_ = 0; // 0: nothing kept
    bool lastAtEnd_ = false;     // the text ended there, before the automaton did
    std::uint64_t lastAnswer_ = 0;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_MATCH_PREFILTER_H
