/*
 * Tells whether a span that a row's FORMAT matched is written the way the row writes it, or is a
 * looser reading or a piece of a longer number. The ShapeCheck constructor cuts the FORMAT into
 * stretches; `fits` first refuses spans joined to digits by a separator, then walks the stretches
 * over the text, and last lets `placeFits` judge the neighbouring bytes. A constructor that
 * returns early leaves `usable_` false, and `fits` then skips the walk.
 */
#include "shape_fit.h"

#include <cstring>

#include "characters.h"
#include "field_readers.h"

namespace korvane::timestamps {
namespace {

// With `fewest` equal to `most` it stops after that many digits and leaves the rest to what
// follows: two from "0313" end after "03". With a range, 1 to 2 digits on "123" gives null, not
// "12".
const char* digits(const char* at, const char* end, int fewest, int most) {
    int n = 0;
    while (at < end && isDigit(*at) && n < most) {
        ++at;
        ++n;
    }
    // A run longer than a variable field takes is no number of it.
    if (n < fewest || (fewest != most && at < end && isDigit(*at))) return nullptr;
    return at;
}

// isspace's "C" locale, without its call.
bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Keep> const char* run(const char* at, const char* end, Keep keep) {
    while (at < end && keep(*at)) {
        ++at;
    }
    return at;
}

// The digits a row writes a number of fixed width with, or 0.
int fixedWidth(char conversion) {
    switch (conversion) {
    case 'Y':
        return 4;
    case 'y':
    case 'm':
    case 'd':
    case 'H':
    case 'M':
    case 'S':
        return 2;
    case 'j':
        return 3;
    default:
        return 0;
    }
}

// Where `field`, which the library read, ends, when it is as wide as a
// row writes it; null when not.
const char* field(char conversion, const char* at, const char* end) {
    if (const int width = fixedWidth(conversion); width != 0) {
        return digits(at, end, width, width);
    }
    switch (conversion) {
    // A 12-hour clock is written "2:05:09 PM" as often as "02:05:09 PM".
    case 'I':
        return digits(at, end, 1, 2);
    case 'e':
        // The day may be padded with blanks, as in "Mar  3", so they are skipped before the digits
        // are counted.
        return digits(run(at, end, blank), end, 1, 2);
    case 'f':
        return digits(at, end, 1, 9);
    case 's':
    case 'Q':
        return digits(at, end, 1, 19);
    case '@':
        // Just the sign and the length are tested here, not the 24 bytes after the sign.
        return end - at >= 25 && *at == '@' ? at + 25 : nullptr;
    case 'a':
    case 'b':
    case 'p': {
        const char* stop = run(at, end, isLetter);
        return stop == at ? nullptr : stop;
    }
    // Unlike a name above, an empty run is accepted for a zone or an offset: `run` then returns
    // `at` itself.
    case 'Z':
        return run(at, end, [](char c) {
            return isLetter(c) || isDigit(c) || c == '/' || c == '_' || c == '+' || c == '-';
        });
    case 'z':
        return run(at, end, [](char c) {
            return isDigit(c) || c == '+' || c == '-' || c == ':' || c == 'Z' || c == 'z';
        });
    default:
        return nullptr;
    }
}

// A separator inside a number's run ("0/0/1", "10.20190313", "2017-04-16-21")
// between `digit` and the match.
bool joinsNumber(char separator, char digit) {
    return (separator == '-' || separator == '/' || separator == '.' || separator == ':') &&
           isDigit(digit);
}

bool placeFits(ShapePlace place, const char* line, const char* begin, const char* end,
               const char* lineEnd) {
    const char before = begin > line ? begin[-1] : '\0';
    switch (place) {
    case ShapePlace::anywhere:
        return true;
    case ShapePlace::levelLetter:
        // A level letter must itself begin a word: "I0313" and "[I0313" pass, "xI0313" does not.
        return begin == line ||
               ((before == 'I' || before == 'W' || before == 'E' || before == 'F') &&
                (begin - 1 == line || !(isLetter(begin[-2]) || isDigit(begin[-2]))));
    case ShapePlace::numberField: {
        if (begin == line) return end == lineEnd || !isLetter(*end);
        // strchr finds a NUL too, which ends no field here.
        const bool opens = before != '\0' && std::strchr(":=([{\",", before) != nullptr;
        if (!opens) return false;
        if (end == lineEnd) return true;
        // An opening quote needs its closing one right after the number; the other openers accept
        // the enders below.
        if (before == '"') return *end == '"';
        return (*end != '\0' && std::strchr(",;)]}\" :", *end) != nullptr) || blank(*end);
    }
    }
    return true;
}

} // namespace

bool fitsShape(const LogShape& row, const char* line, const char* begin, const char* end,
               const char* lineEnd) {
    return ShapeCheck(row).fits(line, begin, end, lineEnd);
}

ShapeCheck::ShapeCheck(const LogShape& row) : place_(row.place) {
    for (const char* f = row.format; *f != '\0';) {
        // This and the other early returns come before `usable_` is set, so a FORMAT too long for
        // the arrays is never checked against half its stretches.
        if (count_ == sizeof stretches_ / sizeof stretches_[0]) return;
        Stretch& stretch = stretches_[count_++];
        if (blank(*f)) {
            stretch.before = ' ';
            ++f;
        } else if (f[0] == '%' && f[1] != '%' && fixedWidth(f[1]) == 0) {
            if (f[1] == '\0') return;
            stretch.before = f[1];
            f += 2;
        }
        // For "%b %d %H:%M:%S" the stretches are: 'b' with length 0; a blank with length 2; a
        // blank with length 8 and colons at 2 and 5.
        for (;;) {
            const int width = f[0] == '%' ? fixedWidth(f[1]) : 0;
            if (width != 0) {
                if (stretch.length + width > 255) return;
                stretch.length = static_cast<unsigned char>(stretch.length + width);
                stretch.endsWithDigit = true;
                f += 2;
            } else if (*f != '\0' && !blank(*f) && (f[0] != '%' || f[1] == '%')) {
                if (stretch.literals == sizeof stretch.literal || stretch.length == 255) return;
                stretch.literalAt[stretch.literals] = stretch.length++;
                stretch.literal[stretch.literals++] = *f;
                stretch.endsWithDigit = false;
                // "%%" is stored as one '%', the single byte it matches in the text.
                f += f[0] == '%' ? 2 : 1;
            } else {
                break;
            }
        }
    }
    // Past the last stretch of fixed width, the fields (a fraction, an
    // offset, a zone) are as wide as their readers took them.
    for (std::size_t k = 0; k < count_; ++k) {
        if (stretches_[k].length != 0) checked_ = k + 1;
    }
    endsFixed_ = checked_ == count_;
    usable_ = true;
}

bool ShapeCheck::fits(const char* line, const char* begin, const char* end,
                      const char* lineEnd) const {
    if (begin > line + 1 && joinsNumber(begin[-1], begin[-2])) return false;
    // A time cut off before its fraction, "12:05:09" out of "12:05:09.123", is refused here. The
    // bound on `end + 1` keeps `end[1]` within the line.
    if (end + 1 < lineEnd && (*end == '-' || *end == '/' || *end == '.') && isDigit(end[1])) {
        return false;
    }
    if (usable_) {
        const char* at = begin;
        for (std::size_t k = 0; k < checked_; ++k) {
            const Stretch& stretch = stretches_[k];
            if (stretch.before == ' ') {
                // Blanks in the text may be many or none, so this step cannot fail by itself.
                at = run(at, end, blank);
            } else if (stretch.before != 0) {
                at = field(stretch.before, at, end);
                if (at == nullptr) return false;
            }
            // The length test must come first, as it keeps the reads below inside the match. With
            // "%H:%M:%S %p", "12:05:9 PM" has both colons in place but a blank as its eighth byte,
            // and is refused.
            if (end - at < stretch.length ||
                (stretch.endsWithDigit && !isDigit(at[stretch.length - 1]))) {
                return false;
            }
            for (std::size_t i = 0; i < stretch.literals; ++i) {
                if (at[stretch.literalAt[i]] != stretch.literal[i]) return false;
            }
            at += stretch.length;
        }
        if (endsFixed_ && at != end) return false;
    }
    return placeFits(place_, line, begin, end, lineEnd);
}

int shapeRowOf(const char* format) {
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        if (std::strcmp(logShapes[i].format, format) == 0) return static_cast<int>(i);
    }
    return -1;
}

std::size_t zoneWordAfter(const char* at, const char* lineEnd) {
    // Exactly one blank is stepped over, so the word starts at `at + 1` and the length does not
    // count the blank.
    if (at >= lineEnd || !blank(*at)) return 0;
    return zoneAbbreviationLength(at + 1, lineEnd);
}

} // namespace korvane::timestamps
