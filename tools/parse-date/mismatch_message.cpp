/*
 * Builds the one-line reason why an input does not fit FORMAT: the element that failed, the input
 * from that point, and a hint about that element's rule. findMismatch yields an element index and
 * an offset; explainMismatch turns them into text and picks a hint by the directive's last letter.
 */
#include "mismatch_message.h"

#include "escape.h"

namespace parse_date {
namespace {

// The rules a user meets first, said where they bite.
const char* hintFor(char conversion, const char* at) {
    switch (conversion) {
    case 'p':
        return " (AM or PM, after an hour 0-11)";
    case 'a':
    case 'A':
    case 'b':
    case 'B':
    case 'h':
        return " (English names, case-sensitive: Mar, March; see --ignore-case)";
    case 'n':
    case 't':
    case '%':
        return "";
    default:
        return *at == ' ' || *at == '\t' ? " (a number takes no leading blank)" : "";
    }
}

const char* layerHintFor(char conversion) {
    switch (conversion) {
    case 'z':
        return " (Z, +hh, +hhmm or +hh:mm, seconds after them, under 24:00)";
    case 'Z':
        return " (UTC, GMT, Z, RFC 2822's EST, EDT, CST, CDT, MST, MDT, PST or PDT, or a tz "
               "database name such as US/Pacific; an abbreviation such as CET names no single "
               "offset: give the zone with --zone)";
    case 'f':
        return " (1 to 9 digits)";
    case 's':
        return " (seconds since the epoch, within the years 0-9999)";
    case '@':
        return " (@ and 24 hexadecimal digits, a TAI64N label)";
    case 'Q':
        return " (10 digits of seconds, 13 of milliseconds, 16 of microseconds or 19 of "
               "nanoseconds since the epoch)";
    default:
        return "";
    }
}

} // namespace

std::string explainMismatch(const std::string& format, const std::vector<FormatElement>& elements,
                            std::string& input, const tm& start) {
    // Must come first: with no elements there is nothing for the index below to name.
    if (elements.empty()) {
        return "no element"; // an empty FORMAT fits every input
    }
    const korvane::timestamps::Mismatch mismatch =
        korvane::timestamps::findMismatch(format, elements, input, start);
    const FormatElement& element = elements[mismatch.element];
    // May point at the input's terminating null, when the input ran out. The hints can still read
    // that byte: it is no blank, so the default case adds nothing.
    const char* const at = input.c_str() + mismatch.offset;
    std::string why;
    if (element.kind == FormatElement::Kind::literal) {
        why = "expected ";
        appendQuoted(why, format.data() + element.begin, element.end - element.begin);
    } else {
        // A checked directive is printable ASCII: shown as written.
        why.append(format, element.begin, element.end - element.begin);
    }
    if (mismatch.offset == input.size()) {
        why += " at the end";
    } else {
        why += " at ";
        appendQuoted(why, at, input.size() - mismatch.offset, quotedLimit);
    }
    if (element.kind == FormatElement::Kind::directive) {
        // The element's last byte is its conversion letter. For %d stopped at " 3" the letter is d
        // and the byte there is a space, so the message ends with the leading-blank hint; at "32"
        // it gets none.
        why += hintFor(format[element.end - 1], at);
    } else if (element.kind == FormatElement::Kind::layerDirective) {
        why += layerHintFor(format[element.end - 1]);
    }
    return why;
}

} // namespace parse_date
