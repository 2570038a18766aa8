/*
 * Words two kinds of failure as sentences: a FORMAT that parsing refused, and a text that a valid
 * FORMAT does not fit. The second has findMismatch locate the failing element, then quotes that
 * element as written in FORMAT, with its byte offset and, for some directives, a hint of what they
 * take.
 */
#include "problem_text.h"

#include "mismatch.h"

namespace korvane::timestamps {

std::string describeFormatProblem(const std::string& format, const FormatProblem& problem) {
    const std::string written = "'" + format.substr(problem.begin, problem.end - problem.begin) + "'";
    switch (problem.kind) {
    case FormatProblem::Kind::unfinished:
        return "format ends in the middle of the directive " + written;
    case FormatProblem::Kind::noDirective:
        return written + " is no directive";
    case FormatProblem::Kind::modifierRefused:
        return written + ": %" + std::string(1, problem.conversion) + " takes no " +
               std::string(1, problem.modifier) + " modifier";
    case FormatProblem::Kind::combination:
        return written + ": " + problem.why;
    case FormatProblem::Kind::none:
        break;
    }
    // Reached for Kind::none: no problem gives an empty string.
    return {};
}

// The text must be one that does not fit: the search takes the failure for granted and would blame
// the last element of a text that fits. With %Y-%m and "2024x05", %Y fits and ends at 4, the
// literal does not, and the answer is "expected '-' at byte 4".
Misfit findMisfit(const CheckedFormat& format, const char* text, std::size_t size,
                  const char* zoneAdvice, bool anyCase) {
    const auto& elements = format.parsed.elements;
    // findMismatch needs at least one element, as it returns an index counted down from their
    // number.
    if (elements.empty()) return {0, "the format is empty"};
    // A copy, because findMismatch changes the bytes while it runs and the caller's text is const.
    std::string input(text, size);
    const Mismatch mismatch = findMismatch(format.text, elements, input, startRecord(), anyCase);
    const FormatElement& element = elements[mismatch.element];
    const std::string written = format.text.substr(element.begin, element.end - element.begin);
    const std::string offset = std::to_string(mismatch.offset);
    if (element.kind == FormatElement::Kind::literal ||
        element.kind == FormatElement::Kind::whiteSpace) {
        return {mismatch.offset, "expected '" + written + "' at byte " + offset};
    }
    std::string why = written + " at byte " + offset;
    // The last byte of a directive is its conversion letter, so one with a modifier gets the same
    // hint.
    switch (written.back()) {
    case 'p':
        why += " (AM or PM, after an hour 0-11)";
        break;
    case 'a':
    case 'A':
    case 'b':
    case 'B':
    case 'h':
        why += anyCase ? " (English names, in any case: Mar, MARCH)"
                       : " (English names, case-sensitive: Mar, March)";
        break;
    case 'z':
        why += " (Z, +hh, +hhmm or +hh:mm, seconds after them, under 24:00)";
        break;
    case 'Z':
        why += std::string(" (UTC, GMT, Z, RFC 2822's EST, EDT, CST, CDT, MST, MDT, PST "
                           "or PDT, or a tz database name such as US/Pacific; an "
                           "abbreviation such as CET names no single offset: ") +
               zoneAdvice + ")";
        break;
    case 'f':
        why += " (1 to 9 digits)";
        break;
    case '@':
        why += " (@ and 24 hexadecimal digits, a TAI64N label)";
        break;
    case 'Q':
        why += " (10 digits of seconds, 13 of milliseconds, 16 of microseconds or 19 of "
               "nanoseconds since the epoch)";
        break;
    // Other directives get only their spelling and offset, such as "%m at byte 5".
    default:
        break;
    }
    return {mismatch.offset, why};
}

} // namespace korvane::timestamps
