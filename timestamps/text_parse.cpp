#include "text_parse.h"

#include <cstring>
#include <utility>

#include "calendar.h"
#include "case_fold.h"
#include "characters.h"
#include "instant.h"
#include "text_search.h"

namespace korvane::timestamps {
namespace {

constexpr const char* monthNames[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// What a cursor over no named zone points at; never used to place.
const TimeZone utc;

// datetime64[ns] holds 1677-09-21T00:12:43.145224192 to
// 2262-04-11T23:47:16.854775807.
constexpr long long nsFirstSecond = -9223372037LL;
constexpr long long nsLastSecond = 9223372036LL;

} // namespace

CheckedFormat::CheckedFormat(std::string text_)
    : text(std::move(text_)), parsed(parseFormat(text)),
      whole(text, parsed.elements, parsed.elements.size(), false),
      partial(text, parsed.elements, parsed.elements.size(), true), starts(text, parsed.elements) {
    const FormatFields& f = parsed.fields;
    dateRule = dateRuleOf(f);
    aware = f.offset || f.epoch;
    readsYear = f.year || f.isoYear || f.epoch;
    // Only names, AM/PM, zone words and literal letters have a case.
    bool letters = false;
    for (const FormatElement& e : parsed.elements) {
        const char c = text[e.end - 1];
        letters = letters || (e.kind == FormatElement::Kind::literal &&
                              ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')));
        letters = letters || (e.kind != FormatElement::Kind::literal &&
                              e.kind != FormatElement::Kind::whiteSpace &&
                              std::strchr("aAbBhcprZ", c) != nullptr);
    }
    if (letters && parsed.problem.kind == FormatProblem::Kind::none) {
        anyCase = std::make_unique<const AnyCase>(text, parsed);
    }
}

namespace {

// Whether an element reads letters: a literal letter, a name, AM or PM
// (%p, %r), a zone word (%Z) or the Z of an offset (%z).
bool hasLetters(const std::string& format, const FormatElement& e) {
    const char c = format[e.end - 1];
    if (e.kind == FormatElement::Kind::literal) return isLetter(c);
    return e.kind != FormatElement::Kind::whiteSpace && std::strchr("aAbBhcprZz", c) != nullptr;
}

bool takesBlanks(const std::string& format, const FormatElement& e) {
    const char c = format[e.end - 1];
    return e.kind == FormatElement::Kind::whiteSpace ||
           (e.kind == FormatElement::Kind::directive && (c == 'n' || c == 't'));
}

// Whether two elements with letters touch, but for literal letters beside
// each other (a word of the format, folded as the text's word is).
bool lettersTouch(const std::string& format, const std::vector<FormatElement>& elements) {
    const FormatElement* previous = nullptr;
    for (const FormatElement& e : elements) {
        if (takesBlanks(format, e)) continue;
        const bool letters = hasLetters(format, e);
        if (letters && previous != nullptr && hasLetters(format, *previous) &&
            !(e.kind == FormatElement::Kind::literal &&
              previous->kind == FormatElement::Kind::literal)) {
            return true;
        }
        previous = &e;
    }
    return false;
}

} // namespace

CheckedFormat::AnyCase::AnyCase(const std::string& format, const ParsedFormat& parsed)
    : AnyCase(format, parsed, !lettersTouch(format, parsed.elements)) {}

CheckedFormat::AnyCase::AnyCase(const std::string& format, const ParsedFormat& parsed,
                                bool folds_)
    : text(folds_ ? foldFormatCase(format, parsed.elements) : format),
      whole(text, parsed.elements, parsed.elements.size(), false, 1, !folds_),
      partial(text, parsed.elements, parsed.elements.size(), true, 1, !folds_),
      starts(text, parsed.elements, !folds_), folds(folds_),
      formatFolded(folds_ && text != format) {}

namespace {

// `text` copied into `scratch` for the any-case reading, which may write
// it (the runs brought to the library's case, a zone word in capitals);
// false when reading it again would fail again: the text has no letter,
// or its runs and the format's are already in the library's case.
bool anyCaseCopy(const CheckedFormat::AnyCase& reading, const char* text, std::size_t size,
                 std::string& scratch) {
    if (reading.folds) {
        scratch.assign(text, size);
        return foldCase(&scratch[0], &scratch[0] + size) || reading.formatFolded;
    }
    bool letters = false;
    for (std::size_t i = 0; i < size && !letters; ++i) {
        letters = isLetter(text[i]);
    }
    if (letters) scratch.assign(text, size);
    return letters;
}

} // namespace

tm startRecord() {
    tm t{};
    t.tm_mday = 1;
    return t;
}

namespace {

// Inlined into both of parseText's calls: a call with seven arguments costs
// strptime a tenth of its time.
#if defined(__GNUC__)
#define KORVANE_PARSE_INLINE inline __attribute__((always_inline))
#else
#define KORVANE_PARSE_INLINE inline
#endif

KORVANE_PARSE_INLINE Fit parseWith(const CompiledFormat& whole,
                                   const CompiledFormat& partial, const MatchStarts& starts,
                                   char* begin, std::size_t size, Reach reach, ParsedText& parsed) {
    char* const end = begin + size;
    const tm start = startRecord();
    if (reach == Reach::search) {
        const char* matchBegin = nullptr;
        const char* matchEnd = nullptr;
        const SearchableFormat searchable{partial, starts};
        if (!searchText(searchable, begin, end, start, parsed.t, parsed.extra, matchBegin,
                            matchEnd)) {
            return Fit::noMatch;
        }
        parsed.begin = static_cast<std::size_t>(matchBegin - begin);
        parsed.end = static_cast<std::size_t>(matchEnd - begin);
        return Fit::matched;
    }
    parsed.t = start;
    parsed.extra = ExtraFields{};
    MeridiemCache cache;
    const CompiledFormat& compiled = reach == Reach::whole ? whole : partial;
    const char* stop = compiled.run(begin, end, parsed.t, parsed.extra, cache);
    if (stop == nullptr) return Fit::noMatch;
    parsed.begin = 0;
    parsed.end = static_cast<std::size_t>(stop - begin);
    return reach == Reach::whole && stop != end ? Fit::leftOver : Fit::matched;
}

} // namespace

Fit parseText(const CheckedFormat& format, const char* text, std::size_t size, Reach reach,
              std::string& scratch, ParsedText& parsed, bool anyCase) {
    const bool copy = (reach == Reach::whole ? format.whole : format.partial).cutsText();
    if (copy) scratch.assign(text, size);
    // Read where it lies, the text is never written.
    char* const begin = copy ? &scratch[0] : const_cast<char*>(text);
    const Fit fit =
        parseWith(format.whole, format.partial, format.starts, begin, size, reach, parsed);
    if (fit == Fit::matched || !anyCase || format.anyCase == nullptr) return fit;
    ParsedText again;
    const CheckedFormat::AnyCase& reading = *format.anyCase;
    if (!anyCaseCopy(reading, text, size, scratch)) return fit;
    if (parseWith(reading.whole, reading.partial, reading.starts, &scratch[0], size, reach,
                  again) != Fit::matched) {
        return fit;
    }
    parsed = again;
    return Fit::matched;
}

namespace {

// Why a record names no time a datetime can hold.
enum class TimeProblem { none, beforeYearOne, pastYearEnd, yearOutOfRange, pastMonthEnd, second };

// The instant of a parse into `out`, or what keeps it from being one; %j's
// date goes into `t`. One check for a column's loop and for the message.
inline TimeProblem checkTime(const CheckedFormat& format, tm& t, const ExtraFields& extra,
                             TextTime& out) {
    out = TextTime{};
    if (extra.hasEpoch) {
        const Instant epoch = epochInstant(extra);
        out.seconds = epoch.seconds;
        out.nanoseconds = epoch.nanoseconds();
        out.aware = true;
        // 0001-01-01T00:00:00Z
        return out.seconds < -62135596800LL ? TimeProblem::beforeYearOne : TimeProblem::none;
    }
    if (format.dateRule == DateRule::dayOfYear &&
        t.tm_yday >= (isLeapYear(t.tm_year + 1900LL) ? 366 : 365)) {
        return TimeProblem::pastYearEnd;
    }
    if (format.dateRule != DateRule::asRead) applyDateRule(format.dateRule, t, extra);
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    if (year < 1 || year > 9999) return TimeProblem::yearOutOfRange;
    const int shortYear = static_cast<int>(year);
    long long days = 0;
    if (!daysOfDate(shortYear, t.tm_mon + 1, t.tm_mday, days)) return TimeProblem::pastMonthEnd;
    if (t.tm_sec > 59) return TimeProblem::second;
    Instant fraction;
    fraction.fraction = extra.fraction;
    fraction.fractionDigits = extra.fractionDigits;
    out.seconds = days * 86400 + t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
    out.nanoseconds = fraction.nanoseconds();
    if (extra.hasOffset) {
        out.aware = true;
        out.hasOffset = true;
        out.offset = extra.offsetSeconds;
        out.seconds -= extra.offsetSeconds;
        if (extra.offsetMicroseconds != 0) {
            // An offset with a fraction of a second (+01:30:30.5), as datetime takes it.
            out.offsetMicroseconds = extra.offsetMicroseconds;
            long long nanoseconds =
                static_cast<long long>(out.nanoseconds) - 1000LL * extra.offsetMicroseconds;
            const long long carry = nanoseconds < 0 ? -1 : nanoseconds >= 1000000000 ? 1 : 0;
            nanoseconds -= carry * 1000000000;
            out.seconds += carry;
            out.nanoseconds = static_cast<std::uint32_t>(nanoseconds);
        }
    } else {
        out.namedZone = extra.zone;
    }
    return TimeProblem::none;
}

} // namespace

const char* timeOf(const CheckedFormat& format, ParsedText& parsed, TextTime& out,
                   std::string& why) {
    tm& t = parsed.t;
    const TimeProblem problem = checkTime(format, t, parsed.extra, out);
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    switch (problem) {
    case TimeProblem::none:
        return nullptr;
    case TimeProblem::beforeYearOne:
        why = "it is before the year 1";
        break;
    case TimeProblem::pastYearEnd:
        why = std::to_string(year) + " has " + std::to_string(isLeapYear(year) ? 366 : 365) +
              " days";
        break;
    case TimeProblem::yearOutOfRange:
        why = "year " + std::to_string(year) + " is out of range 1-9999";
        break;
    case TimeProblem::pastMonthEnd:
        why = std::string(monthNames[t.tm_mon]) + ' ' + std::to_string(year) + " has " +
              std::to_string(daysInMonth(year, t.tm_mon + 1)) + " days";
        break;
    case TimeProblem::second:
        why = "second " + std::to_string(t.tm_sec) + " is out of range 0-59";
        break;
    }
    return why.c_str();
}

namespace {

// What parseItem and instantOfRecord share, inlined into the column's loop.
inline ItemOutcome placeRecord(const CheckedFormat& format, const ArrayRules& rules,
                               ZoneCursor* zone, tm& t, const ExtraFields& extra,
                               std::int64_t& out, TextTime& time) {
    if (checkTime(format, t, extra, time) != TimeProblem::none) return ItemOutcome::noTime;
    long long seconds = time.seconds;
    std::uint32_t nanoseconds = time.nanoseconds;
    // A zone the text names wins over tz=, as an offset the text has does.
    ZoneCursor named(time.namedZone != nullptr ? *time.namedZone : utc);
    ZoneCursor* const placing = time.namedZone != nullptr ? &named : zone;
    if (!time.aware && placing != nullptr) {
        const PlacedTime placed =
            placeLocal(*placing, seconds, nanoseconds, rules.repeated, rules.skipped);
        switch (placed.outcome) {
        case PlacedTime::Outcome::placed:
            break;
        case PlacedTime::Outcome::notATime:
            return ItemOutcome::missing;
        case PlacedTime::Outcome::repeated:
            return ItemOutcome::repeated;
        case PlacedTime::Outcome::skipped:
            return ItemOutcome::skipped;
        case PlacedTime::Outcome::unknown:
            return ItemOutcome::noTime;
        }
        if (time.namedZone != nullptr) {
            time.aware = true;
            time.hasOffset = true;
            time.offset = static_cast<int>(seconds - placed.seconds);
        }
        seconds = placed.seconds;
        nanoseconds = placed.nanoseconds;
    }
    if (rules.nanoseconds) {
        // datetime64[ns] holds -9223372036.854775807 s to 9223372036.854775807
        // s (the lowest int64 is NaT), each end in its second.
        if (seconds < nsFirstSecond || seconds > nsLastSecond ||
            (seconds == nsFirstSecond && nanoseconds < 145224193U) ||
            (seconds == nsLastSecond && nanoseconds > 854775807U)) {
            return ItemOutcome::outOfRange;
        }
        out = seconds == nsFirstSecond
                  ? -9223372036000000000LL - static_cast<long long>(1000000000U - nanoseconds)
                  : seconds * 1000000000LL + static_cast<long long>(nanoseconds);
    } else {
        out = seconds * 1000000LL + static_cast<long long>(nanoseconds / 1000);
    }
    return ItemOutcome::value;
}

} // namespace

ItemOutcome parseItem(const CheckedFormat& format, const ArrayRules& rules, ZoneCursor* zone,
                      const char* text, std::size_t size, std::string& scratch, std::int64_t& out,
                      TextTime& time) {
    // The loop's own way for the whole text: no record of where it matched.
    tm t = startRecord();
    ExtraFields extra;
    if (rules.exact) {
        const CompiledFormat& compiled = format.whole;
        if (compiled.cutsText()) scratch.assign(text, size);
        char* const begin = compiled.cutsText() ? &scratch[0] : const_cast<char*>(text);
        MeridiemCache cache;
        if (compiled.run(begin, begin + size, t, extra, cache) != begin + size) {
            // Names and AM/PM in any case, at no cost to a text that matched.
            if (!rules.anyCase || format.anyCase == nullptr ||
                !anyCaseCopy(*format.anyCase, text, size, scratch)) {
                return ItemOutcome::noMatch;
            }
            t = startRecord();
            extra = ExtraFields{};
            MeridiemCache again;
            char* const copy = &scratch[0];
            if (format.anyCase->whole.run(copy, copy + size, t, extra, again) != copy + size) {
                return ItemOutcome::noMatch;
            }
        }
    } else {
        ParsedText parsed;
        if (parseText(format, text, size, Reach::search, scratch, parsed, rules.anyCase) !=
            Fit::matched) {
            return ItemOutcome::noMatch;
        }
        t = parsed.t;
        extra = parsed.extra;
    }
    // A year-less format's year, as its caller gives it.
    if (!format.readsYear) t.tm_year = rules.startYear - 1900;
    return placeRecord(format, rules, zone, t, extra, out, time);
}

ItemOutcome instantOfRecord(const CheckedFormat& format, const ArrayRules& rules, ZoneCursor* zone,
                            tm& t, const ExtraFields& extra, std::int64_t& out, TextTime& time) {
    return placeRecord(format, rules, zone, t, extra, out, time);
}

} // namespace korvane::timestamps
