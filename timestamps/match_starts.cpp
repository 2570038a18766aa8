/*
 * Builds a 256-entry table of the bytes a match of a FORMAT can begin with, looking at its first
 * element alone. The constructor gets a string of possible first bytes, from startsOf for a
 * directive or from the literal itself, and marks each one. Without such a string it marks every
 * byte, so the table may let through an offset that fails to parse.
 */
#include "match_starts.h"

#include <cstring>

namespace korvane::timestamps {
namespace {

// Numbers take no sign and no leading blank; names are English and
// case-sensitive; composites begin with a number.
const char* const digits = "0123456789";
const char* startsOf(char conversion) {
    switch (conversion) {
    case 'a':
    case 'A':
        return "SMTWF"; // Sunday ... Saturday
    case 'b':
    case 'B':
    case 'h':
        return "JFMASOND"; // January ... December
    case 'p':
        return "AP";
    case '%':
        return "%";
    case 'n':
    case 't':
        return nullptr; // white space, possibly none: anything
    case 'z':
        return "Zz+-";
    case 'Z':
        return "UGZECMP"; // UTC, GMT, Z, and RFC 2822's EST to PDT
    case 's':
        return "-0123456789";
    case '@':
        return "@";
    default:
        return digits;
    }
}

} // namespace

MatchStarts::MatchStarts(const std::string& format, const std::vector<FormatElement>& elements,
                         bool anyCase) {
    const char* starts = nullptr;
    char literal[2] = {};
    if (!elements.empty()) {
        const FormatElement& first = elements.front();
        // An element's end is one past its last byte, so this is the conversion letter, whatever
        // stands between it and the percent sign.
        const char conversion = format[first.end - 1];
        startsWithBlanks_ = first.kind == FormatElement::Kind::whiteSpace ||
                            (first.kind == FormatElement::Kind::directive &&
                             (conversion == 'n' || conversion == 't'));
        if (first.kind == FormatElement::Kind::literal) {
            literal[0] = format[first.begin];
            starts = literal;
        } else if (first.kind == FormatElement::Kind::directive ||
                   first.kind == FormatElement::Kind::layerDirective) {
            starts = startsOf(conversion);
        }
    }
    // Null means no limit is known: no elements, white space, or %n and %t, which also match
    // nothing at all.
    if (starts == nullptr) {
        std::memset(starts_, true, sizeof starts_);
        return;
    }
    for (const char* c = starts; *c != '\0'; ++c) {
        starts_[static_cast<unsigned char>(*c)] = true;
        // ASCII cases lie 32 apart: 'J' (74) also marks 'j' (106).
        if (anyCase && *c >= 'A' && *c <= 'Z') starts_[static_cast<unsigned char>(*c + 32)] = true;
        if (anyCase && *c >= 'a' && *c <= 'z') starts_[static_cast<unsigned char>(*c - 32)] = true;
    }
}

} // namespace korvane::timestamps
