#include "format_split.h"

#include <korvane/date_parser.h>
#include <korvane/format_directives.h>

#include <cstring>

#include "any_case.h"
#include "characters.h"

namespace korvane::timestamps {
namespace {

char* findMeridiem(char* from, char* end) {
    for (char* c = from; c + 1 < end; ++c) {
        if ((c[0] == 'A' || c[0] == 'P') && c[1] == 'M') return c;
    }
    return end;
}

} // namespace

CompiledFormat::CompiledFormat(const std::string& format,
                               const std::vector<FormatElement>& elements, std::size_t count,
                               bool restAllowed, int epochMinDigits, bool anyCase,
                               bool abbreviations)
    : epochMinDigits_(epochMinDigits), abbreviations_(abbreviations), anyCase_(anyCase) {
    bool meridiem = false;
    // The library reads AM or PM only as the whole rest of what it is given,
    // so a stretch ends after a %p that follows its 12-hour hour (or after
    // %r): the text that follows is read by the next stretch, as datetime
    // reads "04PM:05". A %p before its hour stays in one stretch with it.
    bool twelveHour = false;
    bool endAfterMeridiem = false;
    bool hourSeen = false; // in the whole format so far
    for (std::size_t i = 0; i < count; ++i) {
        const FormatElement& e = elements[i];
        const char conversion = format[e.end - 1];
        const DateParser::detail::DirectiveRow* row =
            e.kind == FormatElement::Kind::directive ? DateParser::detail::findDirective(conversion)
                                                     : nullptr;
        // A %p before any hour ("PM 04" under "%p %I") is read by the layer
        // and applied to the hour read after it, as the library applies it
        // to the hour read before: the library reads AM or PM only last.
        if (row != nullptr && conversion == 'p' && !hourSeen) {
            pieces_.push_back({Piece::Kind::meridiem, {}, false, false, {}});
            meridiem_ = true;
            continue;
        }
        hourSeen =
            hourSeen || (row != nullptr && (row->stores & DateParser::detail::hourField) != 0);
        // In any case, the layer reads what has a case: a name, AM or PM, a
        // literal letter. %p is then applied to the hour at the end, as a %p
        // before its hour is; %r is its 12-hour time, then its %p.
        const bool plain = e.end - e.begin == 2; // no E or O modifier
        if (anyCase && row != nullptr && plain && std::strchr("aAbBhpr", conversion) != nullptr) {
            if (conversion == 'r') {
                if (pieces_.empty() || pieces_.back().kind != Piece::Kind::library) {
                    pieces_.push_back({Piece::Kind::library, {}, false, false, {}});
                }
                pieces_.back().text += "%I:%M:%S ";
                pieces_.back().endsWithBlanks = true;
            }
            const bool name = conversion != 'p' && conversion != 'r';
            pieces_.push_back({name ? Piece::Kind::name : Piece::Kind::meridiem, {}, false, false,
                               {}});
            pieces_.back().letter = conversion;
            meridiem_ = meridiem_ || !name;
            continue;
        }
        if (anyCase && e.kind == FormatElement::Kind::literal && isLetter(format[e.begin])) {
            pieces_.push_back({Piece::Kind::letter, {}, false, false, {}});
            pieces_.back().letter = format[e.begin];
            continue;
        }
        // The library drops the week numbers it reads; the layer keeps them.
        const bool weekNumber =
            e.kind == FormatElement::Kind::directive && (conversion == 'U' || conversion == 'W');
        if ((e.kind == FormatElement::Kind::layerDirective && conversion != 'F') || weekNumber) {
            Piece piece{conversion == 'z'   ? Piece::Kind::offset
                        : conversion == 'Z' ? Piece::Kind::zoneName
                        : conversion == 'f' ? Piece::Kind::fraction
                        : conversion == 'Q' ? Piece::Kind::subsecondEpoch
                        : conversion == '@' ? Piece::Kind::tai64n
                        : conversion == 's' ? Piece::Kind::epoch
                        : conversion == 'G' ? Piece::Kind::isoYear
                        : conversion == 'u' ? Piece::Kind::isoWeekday
                                            : Piece::Kind::week,
                        {},
                        false,
                        false,
                        {}};
            piece.weekRule = conversion;
            pieces_.push_back(std::move(piece));
            continue;
        }
        if (pieces_.empty() || pieces_.back().kind != Piece::Kind::library || endAfterMeridiem) {
            pieces_.push_back({Piece::Kind::library, {}, false, false, {}});
            meridiem = false;
            twelveHour = false;
        }
        Piece& piece = pieces_.back();
        if (e.kind == FormatElement::Kind::layerDirective) {
            piece.text += "%Y-%m-%d"; // %F
        } else {
            piece.text.append(format, e.begin, e.end - e.begin);
        }
        const bool directive = e.kind == FormatElement::Kind::directive;
        meridiem = meridiem || (directive && (conversion == 'p' || conversion == 'r'));
        twelveHour = twelveHour || (directive && (conversion == 'I' || conversion == 'l'));
        endAfterMeridiem = directive && (conversion == 'r' || (conversion == 'p' && twelveHour));
        piece.cutAfterMeridiem = meridiem;
        piece.endsWithBlanks =
            e.kind == FormatElement::Kind::whiteSpace ||
            (e.kind == FormatElement::Kind::directive && (conversion == 'n' || conversion == 't'));
    }
    // A stretch followed by a directive of the layer is followed by text.
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        piece.cutAfterMeridiem = piece.cutAfterMeridiem && (restAllowed || i + 1 < pieces_.size());
        if (piece.kind == Piece::Kind::library) {
            piece.fast = FastPlan::compile(piece.text, piece.cutAfterMeridiem);
        }
        cutsText_ = cutsText_ || piece.cutAfterMeridiem;
    }
    if (!pieces_.empty() && pieces_[0].kind == Piece::Kind::library &&
        !pieces_[0].cutAfterMeridiem) {
        const auto kindAt = [this](std::size_t i) { return pieces_[i].kind; };
        if (pieces_.size() == 2 && kindAt(1) == Piece::Kind::fraction) {
            shape_ = TailShape::fraction;
        } else if (pieces_.size() == 2 && kindAt(1) == Piece::Kind::offset) {
            shape_ = TailShape::offset;
        } else if (pieces_.size() == 3 && kindAt(1) == Piece::Kind::fraction &&
                   kindAt(2) == Piece::Kind::offset) {
            shape_ = TailShape::fractionOffset;
        }
        if (pieces_.size() == 1 || shape_ != TailShape::none) {
            iso_ = pieces_[0].fast.iso();
            wholeFirst_ = iso_.width == 0 && pieces_[0].fast.hasWhole();
        }
    }
}

const char* CompiledFormat::readTail(const char* stop, const char* end,
                                     ExtraFields& extra) const {
    return readTailInline(stop, end, extra);
}

const char* CompiledFormat::runGeneral(char* at, char* end, tm& t, ExtraFields& extra,
                                       MeridiemCache& cache) const {
    // The usual case, a FORMAT of the library's alone, with no loop around it.
    // run() tried the first stretch's ISO block or its whole reading.
    const bool blocksTried = iso_.width != 0 || wholeFirst_;
    if (pieces_.size() == 1 && pieces_[0].kind == Piece::Kind::library) {
        const Piece& piece = pieces_[0];
        // What the ISO block or the whole reading refused, the walk reads at
        // once: the plan's steps would only try again, slower, what it does.
        if (blocksTried) return walkLibrary(piece, at, end, t, cache);
        bool refused = false;
        const char* stop = piece.fast.run(at, end, t, refused);
        if (stop != nullptr) return piece.cutAfterMeridiem ? afterCut(piece, stop, stop) : stop;
        return refused ? nullptr : walkLibrary(piece, at, end, t, cache);
    }
    // A library's stretch then a fraction, an offset or both (ISO 8601 with
    // a fraction and an offset, CLF, RFC 2822), with no loop around them.
    if (shape_ != TailShape::none) {
        const Piece& piece = pieces_[0];
        if (blocksTried) {
            const char* stop = walkLibrary(piece, at, end, t, cache);
            return stop != nullptr ? readTail(stop, end, extra) : nullptr;
        }
        bool refused = false;
        const char* stop = piece.fast.run(at, end, t, refused);
        if (stop != nullptr) return readTail(stop, end, extra);
        if (refused) return nullptr;
    }
    return runPieces<true>(at, end, t, extra, cache);
}

const char* CompiledFormat::walk(char* at, char* end, tm& t, ExtraFields& extra,
                                 MeridiemCache& cache) const {
    return runPieces<false>(at, end, t, extra, cache);
}

// The position after a stretch of the library's that ended at `stop`, cut
// after "AM" or "PM" at `cut`: white space after %p met the cut, not the
// blanks that follow in the line.
const char* CompiledFormat::afterCut(const Piece& piece, const char* stop, const char* cut) {
    if (stop == cut && piece.endsWithBlanks) {
        while (isBlank(*stop)) {
            ++stop;
        }
    }
    return stop;
}

// A stretch of the library's, through the library.
const char* CompiledFormat::walkLibrary(const Piece& piece, char* here, char* end, tm& t,
                                        MeridiemCache& cache) {
    if (piece.cutAfterMeridiem) {
        // The library reads "AM" or "PM" only as the whole rest of its
        // input: it is handed the line cut after the first pair from here,
        // and failing that the line as it is.
        if (cache.from == nullptr || here < cache.from || here > cache.found) {
            cache.from = here;
            cache.found = findMeridiem(here, end);
        }
        if (cache.found == end) return nullptr; // no %p can match
        char* const cut = cache.found + 2;
        const char kept = *cut;
        *cut = '\0';
        const tm before = t;
        const char* stop = DateParser::windowsStrptime(here, piece.text.c_str(), &t);
        *cut = kept;
        if (stop != nullptr) return afterCut(piece, stop, cut);
        t = before;
    }
    return DateParser::windowsStrptime(here, piece.text.c_str(), &t);
}

template <bool Fast>
const char* CompiledFormat::runPieces(char* at, char* end, tm& t, ExtraFields& extra,
                                      MeridiemCache& cache) const {
    const char* position = at;
    for (const Piece& piece : pieces_) {
        // Pieces only move forward through the line they were given.
        char* const here = at + (position - at);
        switch (piece.kind) {
        case Piece::Kind::offset:
            position = readOffset(here, extra);
            break;
        case Piece::Kind::zoneName:
            position = readZoneName(here, extra, abbreviations_);
            // "utc" is UTC: the any-case reading works on a copy of its own.
            if (position == nullptr && anyCase_ && capitalizeZoneWord(here)) {
                position = readZoneName(here, extra, abbreviations_);
            }
            break;
        case Piece::Kind::fraction:
            position = Fast ? readFractionWithin(here, end, extra) : readFraction(here, extra);
            break;
        case Piece::Kind::epoch:
            position = readEpochDigits(here, extra, epochMinDigits_);
            break;
        case Piece::Kind::subsecondEpoch:
            position = readSubsecondEpoch(here, extra);
            break;
        case Piece::Kind::tai64n:
            position = readTai64n(here, extra);
            break;
        case Piece::Kind::week:
            position = readWeekNumber(here, piece.weekRule, extra);
            break;
        case Piece::Kind::isoYear:
            position = readIsoYear(here, extra);
            break;
        case Piece::Kind::isoWeekday:
            position = readIsoWeekday(here, t.tm_wday);
            break;
        case Piece::Kind::meridiem: {
            const int meridiem = anyCase_                                  ? meridiemAnyCase(here)
                                 : (here[0] == 'A' || here[0] == 'P') && here[1] == 'M'
                                     ? (here[0] == 'A' ? 1 : 2)
                                     : 0;
            position = meridiem != 0 ? here + 2 : nullptr;
            if (position != nullptr) extra.meridiem = static_cast<std::uint8_t>(meridiem);
            break;
        }
        case Piece::Kind::name:
            position = readNameAnyCase(here, piece.letter == 'a' || piece.letter == 'A', t);
            break;
        case Piece::Kind::letter:
            position = sameLetterAnyCase(*here, piece.letter) ? here + 1 : nullptr;
            break;
        case Piece::Kind::library:
            if (Fast) {
                bool refused = false;
                const char* stop = piece.fast.run(here, end, t, refused);
                if (stop != nullptr) {
                    position = piece.cutAfterMeridiem ? afterCut(piece, stop, stop) : stop;
                    break;
                }
                if (refused) return nullptr;
            }
            position = walkLibrary(piece, here, end, t, cache);
            break;
        }
        if (position == nullptr) return nullptr;
    }
    if (meridiem_ && extra.meridiem != 0) {
        // As the library's %p: an hour 0-11 (%I's 12 is 0), PM adds 12.
        if (t.tm_hour > 11) return nullptr;
        if (extra.meridiem == 2) t.tm_hour += 12;
    }
    return position;
}

} // namespace korvane::timestamps
