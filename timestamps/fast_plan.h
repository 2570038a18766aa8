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
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "compiler_hints.h"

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
            const char* stop = iso_.read(at, t);
            if (stop != nullptr) return stop;
        }
        if (hasWhole()) {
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

#if KORVANE_TIMESTAMPS_SSE2
    // A stretch of 15 to 32 bytes checked sixteen at a time: its first and
    // last sixteen bytes as the text must have them (a digit's place holds
    // '0'), and how far above that each may be once XORed with it (9 over a
    // digit, 0 over a literal, anything over a name or a designator). Of
    // fifteen bytes, the one after them, which a text has (its terminator
    // at least), is the sixteenth.
    struct VectorCheck {
        unsigned char head[16] = {};
        unsigned char headLimit[16] = {};
        unsigned char tail[16] = {};
        unsigned char tailLimit[16] = {};

        // From the places a block compiler made: `expected` and `addend`
        // as Word has them, over `width` bytes.
        void fill(const unsigned char* expected, const unsigned char* addend, std::size_t width);

        static constexpr std::size_t tailAt(std::size_t width) {
            return width >= 16 ? width - 16 : 0;
        }

        // `first` and `last`, the text's first sixteen bytes and those from
        // tailAt, XORed with what they must be into `x` and `y` (a digit
        // becomes its value): a bit for each place whose byte is past its
        // limit, 0 when none is.
        KORVANE_TIMESTAMPS_INLINE int misfits(__m128i first, __m128i last, __m128i& x,
                                              __m128i& y) const {
            const auto load = [](const unsigned char* from) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            };
            x = _mm_xor_si128(first, load(head));
            y = _mm_xor_si128(last, load(tail));
            const __m128i over =
                _mm_or_si128(_mm_subs_epu8(x, load(headLimit)), _mm_subs_epu8(y, load(tailLimit)));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) ^ 0xFFFF;
        }
    };

    // Each 16-bit lane's low byte times ten plus its high byte: of digits
    // turned into their values, the two-digit numbers at even places, then,
    // a byte on, at odd ones.
    static KORVANE_TIMESTAMPS_INLINE void pairsOf(__m128i v, __m128i& even, __m128i& odd) {
        const __m128i lowBytes = _mm_set1_epi16(0xFF);
        const __m128i ten = _mm_set1_epi16(10);
        even =
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, lowBytes), ten), _mm_srli_epi16(v, 8));
        const __m128i shifted = _mm_srli_si128(v, 1);
        odd = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(shifted, lowBytes), ten),
                            _mm_srli_epi16(shifted, 8));
    }
#endif

    // %Y-%m-%d %H:%M:%S's six numbers, one byte between each two, and
    // literals after them, 19 to 24 bytes: checked and read from three
    // words, in the header so that a caller's loop has it inline.
    struct IsoBlock {
        std::uint8_t width = 0; // 0: the stretch has another shape
        // The words at 0, 8 and 11, then the last eight bytes, which hold
        // the literals after the seconds, if any.
        std::uint64_t expected[4] = {};
        std::uint64_t addend[4] = {};
        std::uint64_t checked[4] = {};

#if KORVANE_TIMESTAMPS_SSE2
        VectorCheck vectors; // the same bytes sixteen at a time
#endif

        // What the walk reads from a text of at least `width` bytes at
        // `at`, stored in `t`, and where it stops; null, with `t`
        // untouched, when the text is not of this shape or a number is out
        // of the walk's range (the walk then decides). Sixteen bytes at a
        // time where the processor has SSE2, eight elsewhere; both are
        // built where SSE2 is, and held equal by the tests.
        KORVANE_TIMESTAMPS_INLINE const char* read(const char* at, tm& t) const {
#if KORVANE_TIMESTAMPS_SSE2
            return readVector(at, t);
#else
            return readPortable(at, t);
#endif
        }

#if KORVANE_TIMESTAMPS_SSE2
        KORVANE_TIMESTAMPS_INLINE const char* readVector(const char* at, tm& t) const {
            const int second = (at[17] - '0') * 10 + (at[18] - '0');
            return readVectors(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + width - 16)),
                               second, t)
                       ? at + width
                       : nullptr;
        }

        // The same on the text's first and last sixteen bytes, held where a
        // caller made them (a text of wider characters narrowed), and the
        // second from its two digits, which `last` checks: true when read.
        KORVANE_TIMESTAMPS_INLINE bool readVectors(__m128i first, __m128i last, int second,
                                                   tm& t) const {
            __m128i x;
            __m128i y;
            const int misfit = vectors.misfits(first, last, x, y);
            __m128i even;
            __m128i odd;
            pairsOf(x, even, odd);
            // Even: the year's halves, the day (lane 4), the minute (7);
            // odd: the month (lane 2), the hour (5). Other lanes pass.
            const __m128i evenLowest = _mm_setr_epi16(0, 0, 0, 0, 1, 0, 0, 0);
            const __m128i evenHighest = _mm_setr_epi16(99, 99, 99, 99, 31, 99, 99, 59);
            const __m128i oddLowest = _mm_setr_epi16(0, 0, 1, 0, 0, 0, 0, 0);
            const __m128i oddHighest = _mm_setr_epi16(99, 99, 12, 99, 99, 23, 99, 99);
            const __m128i outOfRange = _mm_or_si128(
                _mm_or_si128(_mm_cmpgt_epi16(even, evenHighest), _mm_cmpgt_epi16(evenLowest, even)),
                _mm_or_si128(_mm_cmpgt_epi16(odd, oddHighest), _mm_cmpgt_epi16(oddLowest, odd)));
            if ((misfit | _mm_movemask_epi8(outOfRange) | (second > 61 ? 1 : 0)) != 0) return false;
            const __m128i year = _mm_madd_epi16(even, _mm_setr_epi16(100, 1, 0, 0, 0, 0, 0, 0));
            t.tm_year = _mm_cvtsi128_si32(year) - 1900;
            t.tm_mon = _mm_extract_epi16(odd, 2) - 1;
            t.tm_mday = _mm_extract_epi16(even, 4);
            t.tm_hour = _mm_extract_epi16(odd, 5);
            t.tm_min = _mm_extract_epi16(even, 7);
            t.tm_sec = second;
            return true;
        }
#endif

        KORVANE_TIMESTAMPS_INLINE const char* readPortable(const char* at, tm& t) const {
            const std::uint64_t x0 = loadLittle(at) ^ expected[0];
            const std::uint64_t x1 = loadLittle(at + 8) ^ expected[1];
            const std::uint64_t x2 = loadLittle(at + 11) ^ expected[2];
            // With every digit turned into its value and every other byte
            // into 0, each byte times ten plus the next is the two-digit
            // number that starts there; no byte passes 99.
            const std::uint64_t pairs0 = x0 * 10 + (x0 >> 8); // YYYY-MM-
            const std::uint64_t pairs1 = x1 * 10 + (x1 >> 8); // DD hh:mm
            const std::uint64_t pairs2 = x2 * 10 + (x2 >> 8); // hh:mm:ss
            // A pair less its lowest value is out of range when its top bit
            // is set (below 0) or becomes set once 127 less its highest
            // value is added (above): the digits' own check. A pair below
            // its lowest value borrows from the byte after it, whose own
            // check then no longer counts.
            constexpr std::uint64_t top = 0x80;
            const std::uint64_t month = pairs0 - (std::uint64_t{1} << 40); // 1 to 12
            const std::uint64_t dayTime = pairs1 - 1; // day 1 to 31, hour, minute
            const std::uint64_t wrong =
                ((x0 | (x0 + addend[0])) & checked[0]) | ((x1 | (x1 + addend[1])) & checked[1]) |
                ((x2 | (x2 + addend[2])) & checked[2]) |
                ((month | (month + (std::uint64_t{127 - 11} << 40))) & (top << 40)) |
                ((dayTime | (dayTime + (std::uint64_t{127 - 30} | std::uint64_t{127 - 23} << 24 |
                                        std::uint64_t{127 - 59} << 48))) &
                 (top | top << 24 | top << 48)) |
                ((pairs2 + (std::uint64_t{127 - 61} << 48)) & (top << 48));
            if (wrong != 0) return nullptr;
            if (width > 19) {
                const std::uint64_t x3 = loadLittle(at + width - 8) ^ expected[3];
                if (((x3 | (x3 + addend[3])) & checked[3]) != 0) return nullptr;
            }
            const auto pair = [](std::uint64_t pairs, unsigned index) {
                return static_cast<int>((pairs >> (8 * index)) & 0xFF);
            };
            t.tm_year = pair(pairs0, 0) * 100 + pair(pairs0, 2) - 1900;
            t.tm_mon = pair(pairs0, 5) - 1;
            t.tm_mday = pair(pairs1, 0);
            t.tm_hour = pair(pairs1, 3);
            t.tm_min = pair(pairs1, 6);
            t.tm_sec = pair(pairs2, 6);
            return at + width;
        }
    };

    // The stretch's ISO block, or one of width 0.
    const IsoBlock& iso() const {
        return iso_;
    }

    // Whether the whole stretch can be read at once at its usual width, and
    // that reading: what run returns for it, or null where run would go on
    // step by step (nothing is stored then).
    bool hasWhole() const {
        return whole_.reader != nullptr || padded_.reader != nullptr;
    }
    const char* readWhole(const char* at, const char* end, tm& t) const {
        const Whole& first = whole_.reader != nullptr ? whole_ : padded_;
        return first.reader != nullptr ? first.reader(*this, first, at, end, t) : nullptr;
    }

    // Eight bytes, the first in the lowest eight bits on every processor.
    static std::uint64_t loadLittle(const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        return word;
    }

  private:
    void compileIso(const std::vector<Step>& flat);
    struct Whole;
    void compileWhole(const std::vector<Step>& flat, Whole& into);
    static bool wholeFits(const Whole& whole, const char* at);
    template <int S>
    static const char* readWholeAs(const FastPlan& plan, const Whole& whole, const char* at,
                                   const char* end, tm& t);
    const char* runSteps(const char* at, const char* end, tm& t, bool& refused) const;

    std::vector<Step> steps_;
    std::vector<Word> words_;
    std::vector<Number> numbers_;
    bool meridiemCut_ = false;
    bool meridiem_ = false; // %p is read
    IsoBlock iso_;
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
        std::int8_t shape = -1;      // a usual shape, read with its offsets known, or -1
        // The reader for its shape; null when there is no such stretch.
        using Reader = const char* (*)(const FastPlan&, const Whole&, const char*, const char*,
                                       tm&);
        Reader reader = nullptr;
#if KORVANE_TIMESTAMPS_SSE2
        bool vector = false; // 15 to 32 bytes, checked as `vectors`
        VectorCheck vectors;
#endif
    };
    Whole whole_;
    // The same with a day of one digit after two spaces where the stretch
    // has blanks before its day of the month; width 0 otherwise.
    Whole padded_;
    static int findWholeShape(const Whole& whole);
    static Whole::Reader readerFor(int shape);
    template <std::size_t... S>
    static Whole::Reader readerFor(int shape, std::index_sequence<S...>);
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FAST_PLAN_H
