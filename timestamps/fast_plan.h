// A stretch of FORMAT that the library reads, compiled once into steps that
// read a text of its usual shape faster than the library's walk: runs of
// fixed-width numbers and literals are checked eight bytes at a time, names
// are found from their first three letters, and each number is converted
// where it stands. The plan only ever answers for a text it can prove: when
// it returns a position, the walk would have returned the same position and
// left the same record; when it says the text fails, so would the walk, with
// the same record; otherwise the caller asks the walk.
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
    // before) into `t`, and returns where the walk would stop. Null when the
    // walk fails too, with `refused` set and `t` as the walk leaves it; or
    // when the plan cannot prove what the walk does, with `t` untouched.
    // Never reads past the terminator or `end`.
    const char* run(const char* at, const char* end, tm& t, bool& refused) const {
        if (iso_.width != 0 && end - at >= iso_.width) {
            const char* stop = readIso(at, t);
            if (stop != nullptr) return stop;
        }
        if (whole_.width != 0) {
            const char* stop = readWhole(at, end, t);
            if (stop != nullptr) return stop;
        }
        return runSteps(at, end, t, refused);
    }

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
        year,          // less 1900
        yearPivot,     // a first %y: 69-99 19xx, 00-68 20xx
        yearInCentury, // a later %y: keeps the century
        centuryFirst,  // a first %C: the century's first year
        centuryOfYear  // a later %C: keeps the two-digit year
    };

    struct Step {
        enum class Kind : std::uint8_t {
            literal,
            blanks,
            number,
            dayName,
            monthName,
            meridiem,
            block
        };
        Kind kind = Kind::literal;
        char byte = 0; // literal
        Store store = Store::discard;
        std::uint8_t width = 0;        // number: digits of `highest`; block: bytes
        std::int16_t lowest = 0;       // number
        std::int16_t highest = 0;      // number
        std::uint16_t count = 0;       // block: the steps it holds, which follow it
        std::uint16_t firstWord = 0;   // block: its first word in `words_`
        std::uint8_t words = 0;        // block: how many
        std::uint16_t firstNumber = 0; // block: its first number in `numbers_`
        std::uint8_t numbers = 0;      // block: how many
        std::int8_t layout = -1;       // block: the layout its numbers have, if a usual one
    };

    // A number of a block, at its full width. Most are stored as the value
    // plus `delta` in one field; the others through their Store.
    struct Number {
        std::uint8_t offset = 0;
        std::uint8_t width = 0;
        Store store = Store::discard;
        bool linear = false;
        std::uint8_t field = 0;
        std::int16_t delta = 0;
        std::int16_t lowest = 0;
        std::int16_t highest = 0;
    };

    // Eight bytes of a block, loaded from `offset` in it, the first byte
    // lowest: XORed with `expected`, a literal becomes 0 and a digit its
    // value; `addend` then carries a byte past 0x7F exactly when it is not
    // what its place needs (0x7F over a literal, 0x76 over a digit), and
    // `checked` keeps the top bit of the bytes that have a place.
    struct Word {
        std::uint64_t expected = 0;
        std::uint64_t addend = 0;
        std::uint64_t checked = 0;
        std::uint8_t offset = 0;
    };

  private:
    void compileIso(const std::vector<Step>& flat);
    void compileWhole(const std::vector<Step>& flat);
    const char* readIso(const char* at, tm& t) const;
    const char* readWhole(const char* at, const char* end, tm& t) const;
    const char* runSteps(const char* at, const char* end, tm& t, bool& refused) const;

    std::vector<Step> steps_;
    std::vector<Word> words_;
    std::vector<Number> numbers_;
    bool meridiemCut_ = false;
    bool meridiem_ = false; // %p is read
    // When the whole stretch is %Y-%m-%d %H:%M:%S's six numbers, one byte
    // between each two, and literals after them: its width, 0 otherwise.
    struct IsoBlock {
        std::uint8_t width = 0;
        Word words[3];
    } iso_;
    // When every step of the stretch has a usual width: the stretch checked
    // at once, its names found where they stand, its numbers read at once.
    struct Whole {
        std::uint8_t width = 0; // 0: no such stretch
        std::uint8_t words = 0;
        Word word[8];
        std::int8_t layout = -1; // of the numbers, or -1: read from `numbers_`
        std::uint16_t firstNumber = 0;
        std::uint8_t numbers = 0;
        std::int8_t dayName = -1; // offsets, or -1
        std::int8_t monthName = -1;
        std::int8_t meridiem = -1;
        bool trailingBlanks = false; // blanks end the stretch
    } whole_;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FAST_PLAN_H
