// A stretch of FORMAT that the library reads, compiled once into steps that
// read a text of its usual shape faster than the library's walk: runs of
// fixed-width numbers and literals are checked eight bytes at a time, names
// are found from their first three letters, and each number is converted
// where it stands. The plan only ever answers for a text it can prove: when
// it returns a position, the walk would have returned the same position and
// left the same record; when it returns null, the caller asks the walk.
#ifndef KORVANE_TIMESTAMPS_FAST_PLAN_H
#define KORVANE_TIMESTAMPS_FAST_PLAN_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace korvane::timestamps {

class FastPlan {
  public:
    // An empty plan, which proves nothing.
    FastPlan() = default;

    // Compiles `stretch`, a format of the library's own language. The plan is
    // empty when the stretch holds what it does not read: a byte above 127
    // (white space then depends on the locale), a modifier the library would
    // refuse, %p anywhere but at the end (white space aside), or a literal
    // "A" or "P" before %p. `meridiemCut`: the text is cut after the first
    // "AM" or "PM" before the library reads it, as CompiledFormat does.
    static FastPlan compile(const std::string& stretch, bool meridiemCut);

    bool empty() const { return steps_.empty(); }

    // Reads from `at` (a NUL-terminated text whose terminator is at `end` or
    // before) into `t`, and returns where the walk would stop; null when the
    // plan cannot prove what the walk does, with `t` untouched. Never reads
    // past the terminator or `end`.
    const char* run(const char* at, const char* end, tm& t) const;

    // How each number is stored, as the walk stores it.
    enum class Store : std::uint8_t {
        second,
        minute,
        hour,
        hour12, // 12 is 0
        dayOfMonth,
        month,     // less one
        dayOfYear, // less one
        weekday,
        discard,
        year,             // less 1900
        yearPivot,        // a first %y: 69-99 19xx, 00-68 20xx
        yearInCentury,    // a later %y: keeps the century
        centuryFirst,     // a first %C: the century's first year
        centuryOfYear     // a later %C: keeps the two-digit year
    };

    struct Step {
        enum class Kind : std::uint8_t { literal, blanks, number, dayName, monthName, meridiem,
                                         block };
        Kind kind = Kind::literal;
        char byte = 0;            // literal
        Store store = Store::discard;
        std::uint8_t width = 0;   // number: digits of `highest`; block: bytes
        std::uint8_t offset = 0;  // within a block, where the step's bytes start
        std::int16_t lowest = 0;  // number
        std::int16_t highest = 0; // number
        std::uint16_t count = 0;     // block: the steps it holds, which follow it
        std::uint16_t firstWord = 0; // block: its first word in `words_`
        std::uint8_t words = 0;      // block: how many
    };

    // Eight bytes of a block, loaded from `offset` in it: the bytes expected,
    // which of them are literals and which must be digits (0xFF a byte
    // chosen), in the text's byte order.
    struct Word {
        std::uint64_t expected = 0;
        std::uint64_t literalMask = 0;
        std::uint64_t digitMask = 0;
        std::uint8_t offset = 0;
    };

  private:
    std::vector<Step> steps_;
    std::vector<Word> words_;
    bool meridiemCut_ = false;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FAST_PLAN_H
