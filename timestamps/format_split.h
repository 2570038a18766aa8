// FORMAT split into the stretches the library reads and the directives the
// layer reads itself (%z, %Z, %f, %s, %Q, the week numbers and the ISO week
// date's), run one after the other on a text.
#ifndef KORVANE_TIMESTAMPS_FORMAT_SPLIT_H
#define KORVANE_TIMESTAMPS_FORMAT_SPLIT_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "fast_plan.h"
#include "field_readers.h"
#include "format_check.h"

namespace korvane::timestamps {

// Where the next "AM" or "PM" is, for one line: looked for once per stretch
// of the line, so that trying every offset stays linear.
struct MeridiemCache {
    char* from = nullptr;  // searched from here...
    char* found = nullptr; // ...to here, the first pair or the line's end
};

class CompiledFormat {
  public:
    // The first `count` elements of a checked FORMAT. `restAllowed`: text
    // may follow a match, so a 12-hour time may be followed by text.
    // `epochMinDigits`: the fewest digits %s takes (a search asks for an
    // epoch's, not a pid's).
    // `anyCase`: names, AM/PM, the zone words and FORMAT's literal letters
    // are read in any case, by the layer (the library reads its own case).
    // `abbreviations`: %Z reads a zone's abbreviation too, for a caller
    // that checks it against its zone.
    CompiledFormat(const std::string& format, const std::vector<FormatElement>& elements,
                   std::size_t count, bool restAllowed, int epochMinDigits = 1,
                   bool anyCase = false, bool abbreviations = false);

    // Runs the format from `at` on a line that ends at `end` (bytes of it are
    // changed during the call and restored): where the match ends, or null.
    // Stores into `t` and `extra`, which the caller set to their start.
    // Each stretch the library reads goes through its FastPlan first, and
    // through the library where the plan cannot answer.
    // Inline for the most common shape, ISO 8601's numbers alone or with a
    // fraction, an offset or both after them: a bulk caller's loop then
    // reads such a text with no call.
    KORVANE_TIMESTAMPS_INLINE const char* run(char* at, char* end, tm& t, ExtraFields& extra,
                                              MeridiemCache& cache) const {
        if (iso_.width != 0 && end - at >= iso_.width) {
            const char* stop = iso_.read(at, t);
            if (stop != nullptr) return shape_ == TailShape::none ? stop : readTail(stop, end, extra);
        } else if (wholeFirst_) {
            const char* stop = pieces_[0].fast.readWhole(at, end, t);
            if (stop != nullptr) {
                return shape_ == TailShape::none ? stop : readTailInline(stop, end, extra);
            }
        }
        return runGeneral(at, end, t, extra, cache);
    }

    // What run reads in a text of ISO 8601's shape (the block, then the
    // fraction, the offset or both that the format has, and nothing after
    // them) that ends at `end`, reading no byte past it: `end`, with `t`'s
    // six fields and `extra` stored. Null where the text is of another
    // shape or of a form only run decides; run on a copy with its NUL then
    // does. Only for a format whose run stops there (readsIsoWithin).
    bool readsIsoWithin() const { return iso_.width != 0; }
    KORVANE_TIMESTAMPS_INLINE const char* readIsoWithin(const char* at, const char* end, tm& t,
                                                        ExtraFields& extra) const {
        if (end - at < iso_.width) return nullptr;
        const char* stop = iso_.read(at, t);
        if (stop == nullptr || shape_ == TailShape::none) return stop;
        if (shape_ != TailShape::offset) stop = readFractionBounded(stop, end, extra);
        if (stop != nullptr && shape_ != TailShape::fraction) stop = readFinalOffset(stop, end, extra);
        return stop;
    }

    // The ISO 8601 block that is the whole format, with nothing after it:
    // a text of exactly its width that the block reads is what run reads;
    // null for any other format.
    const FastPlan::IsoBlock* isoAlone() const {
        return iso_.width != 0 && shape_ == TailShape::none ? &iso_ : nullptr;
    }

    // Whether run and walk ever change the text's bytes (a 12-hour time
    // that text may follow is cut after its AM or PM for the library); when
    // not, a text no one may write can be read where it lies.
    bool cutsText() const { return cutsText_; }

    // The same through the library alone: what run must equal, field for
    // field and position for position.
    const char* walk(char* at, char* end, tm& t, ExtraFields& extra, MeridiemCache& cache) const;

  private:
    const char* runGeneral(char* at, char* end, tm& t, ExtraFields& extra,
                           MeridiemCache& cache) const;
    // The fraction, the offset or both after the first stretch; inline
    // where the stretch was read whole, which leaves the loop room for it.
    const char* readTail(const char* stop, const char* end, ExtraFields& extra) const;
    KORVANE_TIMESTAMPS_INLINE const char* readTailInline(const char* stop, const char* end,
                                                         ExtraFields& extra) const {
        if (shape_ != TailShape::offset) stop = readFractionWithin(stop, end, extra);
        if (stop != nullptr && shape_ != TailShape::fraction) {
            stop = readOffsetWithin(stop, end, extra);
        }
        return stop;
    }

    template <bool Fast>
    const char* runPieces(char* at, char* end, tm& t, ExtraFields& extra,
                          MeridiemCache& cache) const;

    struct Piece {
        enum class Kind {
            library,
            offset,
            zoneName,
            fraction,
            epoch,
            subsecondEpoch,
            tai64n,     // %@
            week,       // %U, %W, %V
            isoYear,    // %G
            isoWeekday, // %u
            meridiem,   // %p before any hour, or any %p read in any case
            name,       // %a %A %b %B %h, read in any case
            letter      // a literal letter, read in any case
        };
        Kind kind;
        std::string text;      // for the library: its format
        bool cutAfterMeridiem; // the library's stretch has %p, and text may follow it
        bool endsWithBlanks;   // its last element takes white space
        FastPlan fast;         // for the library's stretch
        char weekRule = 0;     // week: 'U', 'W' or 'V'
        char letter = 0;       // name: its conversion; letter: the letter
    };
    static const char* afterCut(const Piece& piece, const char* stop, const char* cut);
    static const char* walkLibrary(const Piece& piece, char* here, char* end, tm& t,
                                   MeridiemCache& cache);

    // A library's stretch followed by the layer's fraction or offset or
    // both, and nothing else: run without the loop over pieces.
    enum class TailShape : std::uint8_t { none, fraction, offset, fractionOffset };

    // The first stretch's ISO block, where that stretch is the whole
    // format or is followed by the tail shape alone; else of width 0.
    FastPlan::IsoBlock iso_;
    TailShape shape_ = TailShape::none;
    // The same stretch has no ISO block but can be read whole at once.
    bool wholeFirst_ = false;
    std::vector<Piece> pieces_;
    int epochMinDigits_;
    bool abbreviations_ = false;
    bool cutsText_ = false;
    bool meridiem_ = false; // a %p the layer reads
    bool anyCase_ = false;
};

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_FORMAT_SPLIT_H
