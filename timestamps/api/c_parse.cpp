// One text into its instant, from its start or found inside a line: the
// layer's own parse, the same one korvane_date runs, over a copy of the
// text that ends in a NUL.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "c_api.h"
#include "quick_parse.h"
#include "calendar.h"
#include "problem_text.h"

namespace korvane::timestamps::api {
namespace {

constexpr const char* zoneAdvice = "give the zone in korvane_ts_options";

// The offset of `at` in whichever of the two copies of the text holds it:
// the layer reads a text cut or folded in its scratch copy.
std::uint64_t offsetIn(const char* at, const char* copy, std::size_t size,
                       const std::string& scratch) {
    if (at >= copy && at <= copy + size) return static_cast<std::uint64_t>(at - copy);
    return static_cast<std::uint64_t>(at - scratch.data());
}

void fillFields(const ParsedText& parsed, const TextTime& time, const char* copy,
                std::size_t size, const std::string& scratch, korvane_ts_result& result) {
    // An epoch names its fields in UTC; any other text its own.
    const tm t = parsed.extra.hasEpoch ? recordOf(time.seconds) : parsed.t;
    civilFields(t, result);
    // The weekday and the day of the year from one count of days.
    long long days = 0;
    long long newYear = 0;
    if (result.year >= 1 && result.month >= 1 && result.month <= 12 &&
        daysOfDate(result.year, result.month, result.day, days) &&
        daysOfDate(result.year, 1, 1, newYear)) {
        // 1970-01-01 was a Thursday; the years 1-9999 are within 7,000,000 days of it.
    result.weekday = static_cast<std::int32_t>(static_cast<std::uint32_t>(days + 7000004) % 7);
        result.yearday = static_cast<std::int32_t>(days - newYear + 1);
    } else if (result.month >= 1 && result.month <= 12 && result.day >= 1 &&
               result.day <= daysInMonth(result.year, result.month)) {
        result.weekday = weekdayOf(result.year, result.month, result.day);
        result.yearday = dayOfYear(result.year, result.month, result.day) + 1;
    }
    result.fraction = parsed.extra.fraction;
    result.fraction_digits = parsed.extra.fractionDigits;
    result.begin = parsed.begin;
    result.end = parsed.end;
    if (parsed.extra.zoneName != nullptr && parsed.extra.zoneNameLength != 0) {
        result.zone_name_begin = offsetIn(parsed.extra.zoneName, copy, size, scratch);
        result.zone_name_length = parsed.extra.zoneNameLength;
    }
}

// The record of `copy` before its date rule and placement, read once more
// for a failure's reason: no parse that succeeds pays for keeping it.
ParsedText readAgain(const korvane_ts_format& format, const CallRules& call, const char* copy,
                     std::size_t size, Reach reach) {
    ParsedText again;
    std::string scratch;
    std::string text(copy, size);
    static_cast<void>(
        parseText(format.checked, &text[0], size, reach, scratch, again, call.rules.anyCase));
    return again;
}

// The instant of what was read, or why there is none, into `result`.
std::int32_t placeParsed(const korvane_ts_format& format, const CallRules& call,
                         ParsedText& parsed, const char* copy, std::size_t size,
                         const std::string& scratch, Reach reach, korvane_ts_result& result,
                         korvane_ts_error* error) {
    ZoneCursor cursor(call.zone != nullptr ? *call.zone : utcZone());
    ZoneCursor* const zone = call.zone != nullptr ? &cursor : nullptr;
    TextTime time;
    std::int64_t out = 0;
    const ItemOutcome outcome =
        instantOfRecord(format.checked, call.rules, zone, parsed.t, parsed.extra, out, time);
    fillFields(parsed, time, copy, size, scratch, result);
    if (outcome == ItemOutcome::value) {
        result.nanoseconds = out;
        result.seconds = out / 1000000000 - (out % 1000000000 < 0 ? 1 : 0);
        result.subsecond = static_cast<std::uint32_t>(out - result.seconds * 1000000000);
        result.has_offset = time.hasOffset ? 1 : 0;
        result.offset = time.hasOffset ? time.offset : 0;
        int offset = 0;
        if (!time.aware && call.zone != nullptr && call.zone->offsetAt(result.seconds, offset)) {
            result.offset = offset; // placed in the caller's zone: the offset it had then
        }
        return KORVANE_TS_OK;
    }
    const std::string local = std::string(copy + parsed.begin, parsed.end - parsed.begin);
    switch (outcome) {
    case ItemOutcome::value:
        break;
    case ItemOutcome::noTime: {
        ParsedText again = readAgain(format, call, copy, size, reach);
        TextTime unused;
        std::string why;
        const char* problem = timeOf(format.checked, again, unused, why);
        return fail(error, KORVANE_TS_INVALID_TIME, parsed.begin,
                    "'" + local + "' is no date and time: " +
                        (problem != nullptr ? problem : "the zone cannot place it"));
    }
    case ItemOutcome::outOfRange: {
        // Its second all the same, through the unit that reaches the years 0-9999.
        CallRules wide = call;
        wide.rules.nanoseconds = false;
        ParsedText again = readAgain(format, call, copy, size, reach);
        std::int64_t micro = 0;
        if (instantOfRecord(format.checked, wide.rules, zone, again.t, again.extra, micro, time) ==
            ItemOutcome::value) {
            result.seconds = micro / 1000000 - (micro % 1000000 < 0 ? 1 : 0);
            result.subsecond = time.nanoseconds;
        }
        return fail(error, KORVANE_TS_OUT_OF_RANGE, parsed.begin,
                    "'" + local + "' is out of the range of int64 nanoseconds since the epoch "
                                  "(1677-09-21T00:12:43.145224192Z to 2262-04-11T23:47:16.854775807Z)");
    }
    case ItemOutcome::repeated:
        return fail(error, KORVANE_TS_REPEATED_TIME, parsed.begin,
                    "'" + local + "' is ambiguous in the zone: a clock change repeats it "
                                  "(KORVANE_TS_RULE_EARLIEST or _LATEST takes one of its two times)");
    case ItemOutcome::skipped:
        return fail(error, KORVANE_TS_SKIPPED_TIME, parsed.begin,
                    "'" + local + "' is no local time in the zone: a clock change skips it "
                                  "(KORVANE_TS_RULE_SHIFT_FORWARD or _SHIFT_BACKWARD moves it to "
                                  "the change)");
    case ItemOutcome::missing:
    case ItemOutcome::noMatch:
        return fail(error, KORVANE_TS_NOT_A_TIME, parsed.begin,
                    "'" + local + "' is skipped or repeated by a clock change, and the rule makes "
                                  "it no time");
    }
    return KORVANE_TS_OK;
}

std::int32_t parseOrFind(const korvane_ts_format* format, const char* text, std::size_t length,
                         const korvane_ts_options* options, korvane_ts_result* result,
                         korvane_ts_error* error, bool search) {
    if (format == nullptr || result == nullptr || (text == nullptr && length != 0)) {
        return fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                    "the format, the result and a text of any length must not be null pointers");
    }
    std::memset(result, 0, sizeof *result);
    result->nanoseconds = INT64_MIN;
    CallRules call;
    std::int32_t status = KORVANE_TS_OK;
    if (!readOptions(options, call, error, status)) return status;
    const TextCopy copy(text, length);
    if (copy.data() == nullptr) {
        return fail(error, KORVANE_TS_NO_MEMORY, 0,
                    "out of memory copying a text of " + std::to_string(length) + " bytes");
    }
    const Reach reach = search ? Reach::search : call.prefix ? Reach::prefix : Reach::whole;
    // The thread's buffer only where the layer copies the text (cut after
    // AM or PM, folded): a lookup of thread-local storage costs a call.
    const CheckedFormat& checked = format->checked;
    std::string ownScratch;
    std::string& scratch =
        call.rules.anyCase || (reach == Reach::whole ? checked.whole : checked.partial).cutsText()
            ? threadScratch()
            : ownScratch;
    ParsedText parsed;
    // The usual call, a whole text read as written: the compiled format's
    // own run, the layer's fast path included, with no copy of the record.
    if (reach == Reach::whole && !call.rules.anyCase && !checked.whole.cutsText()) {
        parsed.t = startRecord();
        MeridiemCache cache;
        char* const begin = copy.data();
        if (checked.whole.run(begin, begin + length, parsed.t, parsed.extra, cache) ==
            begin + length) {
            parsed.end = length;
            return placeParsed(*format, call, parsed, begin, length, scratch, reach, *result,
                               error);
        }
        parsed = ParsedText{};
    }
    const Fit fit = parseText(checked, copy.data(), length, reach, scratch, parsed, call.rules.anyCase);
    if (fit == Fit::noMatch) {
        if (search) {
            return fail(error, KORVANE_TS_NO_MATCH, 0, "no text of the format anywhere in the line");
        }
        const Misfit misfit = findMisfit(format->checked, copy.data(), length, zoneAdvice, call.rules.anyCase);
        return fail(error, KORVANE_TS_NO_MATCH, misfit.offset, misfit.why);
    }
    if (fit == Fit::leftOver) {
        result->end = parsed.end;
        const std::size_t shown = std::min<std::size_t>(length - parsed.end, 40);
        return fail(error, KORVANE_TS_TEXT_LEFT, parsed.end,
                    "unconverted data remains at byte " + std::to_string(parsed.end) + ": '" +
                        std::string(copy.data() + parsed.end, shown) + "'");
    }
    return placeParsed(*format, call, parsed, copy.data(), length, scratch, reach, *result, error);
}

// A call with options: readQuickly where they allow it, and the layer's
// parse for the rest. Out of line, so that a call without options, the
// usual one, runs readQuickly with no more of a frame than it needs.
KORVANE_TIMESTAMPS_OUT_OF_LINE std::int32_t parseWithOptions(const korvane_ts_format* format,
                                                             const char* text, std::size_t length,
                                                             const korvane_ts_options* options,
                                                             korvane_ts_result* result,
                                                             korvane_ts_error* error);

// The layer's containers allocate on the failure paths; running out of
// memory there is a status, never an exception through a C caller.
std::int32_t guarded(const korvane_ts_format* format, const char* text, std::size_t length,
                     const korvane_ts_options* options, korvane_ts_result* result,
                     korvane_ts_error* error, bool search) {
    try {
        return parseOrFind(format, text, length, options, result, error, search);
    } catch (const std::bad_alloc&) {
        return fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory");
    }
}

std::int32_t parseWithOptions(const korvane_ts_format* format, const char* text,
                              std::size_t length, const korvane_ts_options* options,
                              korvane_ts_result* result, korvane_ts_error* error) {
    if (format != nullptr && result != nullptr && options != nullptr) {
        CallRules call;
        std::int32_t status = KORVANE_TS_OK;
        if (readOptions(options, call, nullptr, status) && !call.prefix && !call.rules.anyCase &&
            readQuickly(format->checked, call.zone, text, length, *result)) {
            return KORVANE_TS_OK;
        }
    }
    return guarded(format, text, length, options, result, error, false);
}

} // namespace

std::int32_t parseWithoutShortcut(const korvane_ts_format* format, const char* text,
                                  std::size_t length, const korvane_ts_options* options,
                                  korvane_ts_result* result, korvane_ts_error* error) {
    return guarded(format, text, length, options, result, error, false);
}

} // namespace korvane::timestamps::api

extern "C" {

KORVANE_TS_API int32_t korvane_ts_parse(const korvane_ts_format* format, const char* text,
                                        size_t length, const korvane_ts_options* options,
                                        korvane_ts_result* result, korvane_ts_error* error) {
    if (options == nullptr && format != nullptr && result != nullptr &&
        korvane::timestamps::api::readQuickly(format->checked, nullptr, text, length, *result)) {
        return KORVANE_TS_OK;
    }
    return korvane::timestamps::api::parseWithOptions(format, text, length, options, result,
                                                      error);
}

KORVANE_TS_API int32_t korvane_ts_find(const korvane_ts_format* format, const char* line,
                                       size_t length, const korvane_ts_options* options,
                                       korvane_ts_result* result, korvane_ts_error* error) {
    return korvane::timestamps::api::guarded(format, line, length, options, result, error, true);
}

} // extern "C"
