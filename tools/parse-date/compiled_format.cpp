/*
 * Splits a checked format into pieces once, then runs those pieces in order on each line.
 * Neighbouring elements that the library can read are joined into one piece, while %z, %f and %s
 * each become a piece read by a small function here. Each piece starts where the one before it
 * stopped, and the first that fails ends the run with null. Results collect in the caller's record
 * and ToolFields, which may be partly filled after a failure.
 */
#include "compiled_format.h"

#include <korvane/date_parser.h>

#include <cctype>

namespace parse_date {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The cast matters: std::isspace is undefined for a negative char, which a byte above 127 can be.
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// %z: "Z", or a sign and hh, hhmm or hh:mm, at most 24:00.
const char* readOffset(const char* at, ToolFields& tool) {
    if (*at == 'Z') {
        tool.hasOffset = true;
        tool.offsetSeconds = 0;
        return at + 1;
    }
    // The tests run left to right and stop at the first mismatch, so a line that ends after the
    // sign is not read past its terminator.
    if ((*at != '+' && *at != '-') || !isDigit(at[1]) || !isDigit(at[2])) return nullptr;
    const int hours = (at[1] - '0') * 10 + (at[2] - '0');
    const char* c = at + 3;
    int minutes = 0;
    // Minutes count only as a full pair: "+0530" gives 5 and 30, so 19800 seconds, while "+05:3"
    // is read as "+05" and leaves ":3" for the next piece.
    const char* minuteDigits = *c == ':' ? c + 1 : c;
    if (isDigit(minuteDigits[0]) && isDigit(minuteDigits[1])) {
        minutes = (minuteDigits[0] - '0') * 10 + (minuteDigits[1] - '0');
        c = minuteDigits + 2;
    }
    if (minutes > 59 || hours * 60 + minutes > 24 * 60) return nullptr;
    tool.hasOffset = true;
    tool.offsetSeconds = (*at == '-' ? -60 : 60) * (hours * 60 + minutes);
    return c;
}

// %f: one to nine digits.
const char* readFraction(const char* at, ToolFields& tool) {
    std::uint32_t value = 0;
    int digits = 0;
    // Nine digits at most keep the value within 32 bits; a tenth is left in the line for the next
    // piece.
    for (; digits < 9 && isDigit(at[digits]); ++digits) {
        value = value * 10 + static_cast<std::uint32_t>(at[digits] - '0');
    }
    if (digits == 0) return nullptr;
    tool.fraction = value;
    tool.fractionDigits = digits;
    return at + digits;
}

// %s: an optional minus and digits, within the years 0-9999.
const char* readEpoch(const char* at, ToolFields& tool) {
    constexpr long long first = -62167219200LL; // 0000-01-01T00:00:00Z
    constexpr long long last = 253402300799LL;  // 9999-12-31T23:59:59Z
    const bool negative = *at == '-';
    const char* c = negative ? at + 1 : at;
    long long value = 0;
    const char* digits = c;
    for (; isDigit(*c); ++c) {
        value = value * 10 + (*c - '0');
        // Checked after each digit, so value * 10 cannot overflow however long the run of digits
        // is.
        if (value > last) return nullptr;
    }
    if (c == digits) return nullptr;
    if (negative) value = -value;
    if (value < first) return nullptr;
    tool.hasEpoch = true;
    tool.epoch = value;
    return c;
}

// The first upper-case "AM" or "PM" that lies wholly before `end`, or `end` itself when there is
// none.
char* findMeridiem(char* from, char* end) {
    for (char* c = from; c + 1 < end; ++c) {
        if ((c[0] == 'A' || c[0] == 'P') && c[1] == 'M') return c;
    }
    return end;
}

} // namespace

CompiledFormat::CompiledFormat(const std::string& format,
                               const std::vector<FormatElement>& elements, std::size_t count,
                               bool restAllowed) {
    bool meridiem = false;
    for (std::size_t i = 0; i < count; ++i) {
        const FormatElement& e = elements[i];
        const char conversion = format[e.end - 1];
        // %F is the one tool directive that stays with the library: it is spelled out below as
        // %Y-%m-%d and joins the current stretch.
        if (e.kind == FormatElement::Kind::toolDirective && conversion != 'F') {
            pieces_.push_back({conversion == 'z'   ? Piece::Kind::offset
                               : conversion == 'f' ? Piece::Kind::fraction
                                                   : Piece::Kind::epoch,
                               {},
                               false,
                               false});
            continue;
        }
        if (pieces_.empty() || pieces_.back().kind != Piece::Kind::library) {
            pieces_.push_back({Piece::Kind::library, {}, false, false});
            meridiem = false;
        }
        Piece& piece = pieces_.back();
        if (e.kind == FormatElement::Kind::toolDirective) {
            piece.text += "%Y-%m-%d"; // %F
        } else {
            piece.text.append(format, e.begin, e.end - e.begin);
        }
        // Once set, this holds for the rest of the stretch. The kind is tested too, since literal
        // text may also end in 'p' or 'r'. "%I:%M %p %z" gives a library piece "%I:%M %p " with
        // both flags set, then an offset piece.
        meridiem = meridiem || (e.kind == FormatElement::Kind::directive &&
                                (conversion == 'p' || conversion == 'r'));
        piece.cutAfterMeridiem = meridiem;
        piece.endsWithBlanks =
            e.kind == FormatElement::Kind::whiteSpace ||
            (e.kind == FormatElement::Kind::directive && (conversion == 'n' || conversion == 't'));
    }
    // A stretch followed by a directive of the tool is followed by text.
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        piece.cutAfterMeridiem = piece.cutAfterMeridiem && (restAllowed || i + 1 < pieces_.size());
    }
}

const char* CompiledFormat::run(char* at, char* end, tm& t, ToolFields& tool,
                                MeridiemCache& cache) const {
    // The readers return const pointers, so a writable one is rebuilt from `at` for each piece;
    // the cut below writes to the line.
    const char* position = at;
    for (const Piece& piece : pieces_) {
        // Pieces only move forward through the line they were given.
        char* const here = at + (position - at);
        switch (piece.kind) {
        case Piece::Kind::offset:
            position = readOffset(here, tool);
            break;
        case Piece::Kind::fraction:
            position = readFraction(here, tool);
            break;
        case Piece::Kind::epoch:
            position = readEpoch(here, tool);
            break;
        case Piece::Kind::library:
            if (piece.cutAfterMeridiem) {
                // The library reads "AM" or "PM" only as the whole rest of its
                // input: it is handed the line cut after the first pair from
                // here, and failing that the line as it is.
                if (cache.from == nullptr || here < cache.from || here > cache.found) {
                    // A cached answer holds for any start from `from` up to `found`, because no
                    // pair begins between them. Past `found` a new search is needed.
                    cache.from = here;
                    cache.found = findMeridiem(here, end);
                }
                if (cache.found == end) return nullptr; // no %p can match
                char* const cut = cache.found + 2;
                const char kept = *cut;
                *cut = '\0';
                // A failed try may already have stored some fields, so the record is put back
                // before the second try.
                const tm before = t;
                const char* stop = DateParser::windowsStrptime(here, piece.text.c_str(), &t);
                *cut = kept;
                if (stop != nullptr) {
                    // White space after %p met the cut, not the blanks
                    // that follow in the line.
                    if (stop == cut && piece.endsWithBlanks) {
                        // With "%p " and then %z on "03:15 PM  +0100", the library stops at the
                        // cut right after "PM". Both blanks are skipped here so that the offset
                        // starts at '+'.
                        while (isBlank(*stop)) {
                            ++stop;
                        }
                    }
                    position = stop;
                    break;
                }
                t = before;
            }
            position = DateParser::windowsStrptime(here, piece.text.c_str(), &t);
            break;
        }
        if (position == nullptr) return nullptr;
    }
    return position;
}

} // namespace parse_date
