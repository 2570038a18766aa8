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
#include <memory>
#include <string>
#include <vector>

#include "format_check.h"

namespace korvane::timestamps {

class MatchPrefilter {
  public:
    // At most 64 FORMATs, each checked by parseFormat.
    static constexpr std::size_t maxFormats = 64;

    MatchPrefilter();
    MatchPrefilter(const std::vector<const std::string*>& formats,
                   const std::vector<const std::vector<FormatElement>*>& elements);
    MatchPrefilter(MatchPrefilter&&) noexcept;
    MatchPrefilter& operator=(MatchPrefilter&&) noexcept;
    ~MatchPrefilter();

    // False without FORMATs or with too many: then every FORMAT may match
    // everywhere.
    bool usable() const { return automaton_ != nullptr; }

    // The FORMATs that may match the text from `at` to `end`, a bit each.
    // The automaton's states are made as texts first reach them, up to a
    // bound past which a text that needs a new one gets every FORMAT.
    std::uint64_t candidates(const char* at, const char* end) {
        if (finished_.front() != 0) return accepted_.front();
        // The table in a local: a byte's load could alias the members.
        const std::uint32_t* next = next_.data();
        std::uint32_t row = 0; // the state's first entry in next_
        for (const char* p = at; p != end; ++p) {
            const unsigned char byteClass = classOf_[static_cast<unsigned char>(*p)];
            std::uint32_t to = next[row + byteClass];
            if (to >= finishedBit) {
                if (to == unknown) {
                    to = reach(row / classCount_, byteClass);
                    if (to == unknown) return every_;
                    next = next_.data();
                }
                if (to >= finishedBit) return accepted_[(to - finishedBit) / classCount_];
            }
            row = to;
        }
        return accepted_[row / classCount_];
    }

  private:
    // An entry of next_ is the state it leads to times classCount_, plus
    // finishedBit where that state has no FORMAT left to follow; unknown
    // where the state is not made yet.
    static constexpr std::uint32_t finishedBit = std::uint32_t{1} << 31;
    static constexpr std::uint32_t unknown = 0xFFFFFFFF;
    class Automaton;

    std::uint32_t reach(std::uint32_t state, unsigned char byteClass);

    unsigned char classOf_[256] = {};
    std::uint32_t classCount_ = 0;
    std::uint64_t every_ = 0;
    std::vector<std::uint32_t> next_;     // state × class
    std::vector<std::uint64_t> accepted_; // per state: FORMATs that may have matched
    std::vector<unsigned char> finished_; // per state: no FORMAT left to follow
    std::unique_ptr<Automaton> automaton_;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_MATCH_PREFILTER_H
