// Any format and text through the timestamp layer, under ASan and UBSan: the
// format check, the split run over the text (and every prefix of the
// elements, as a failure message finds them), a search, the readers of the
// added directives, and a zone lookup of whatever local time comes out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calendar.h"
#include "field_readers.h"
#include "format_check.h"
#include "format_split.h"
#include "local_time.h"
#include "mismatch.h"
#include "text_search.h"
#include "time_zone.h"

#include "fuzz_input.h"

namespace ts = korvane::timestamps;

namespace {

// Zones loaded once: the tz library keeps them for the process anyway.
const ts::TimeZone& zoneFor(std::uint8_t selector) {
    static const ts::TimeZone zones[] = {
        ts::TimeZone(), ts::TimeZone::fixed(-34200),
        [] {
            ts::TimeZone zone;
            static_cast<void>(ts::TimeZone::load("Europe/Paris", zone));
            return zone;
        }(),
        [] {
            ts::TimeZone zone;
            static_cast<void>(ts::TimeZone::load("Australia/Lord_Howe", zone));
            return zone;
        }()};
    return zones[selector % 4];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::Split parts = fuzzing::split(data, size);
    const std::string format(reinterpret_cast<const char*>(parts.format), parts.formatLength);
    const std::string original(reinterpret_cast<const char*>(parts.input), parts.inputLength);
    const ts::ParsedFormat parsed = ts::parseFormat(format);
    if (parsed.problem.kind != ts::FormatProblem::Kind::none) {
        if (parsed.problem.end > format.size() || parsed.problem.begin > parsed.problem.end) {
            std::abort(); // the problem's span is outside the format
        }
        return 0;
    }
    // An exact-size copy: a read past the terminator is a fault.
    std::string text = original;
    text.shrink_to_fit();
    char* const begin = &text[0];
    char* const end = begin + text.size();
    tm start{};
    start.tm_mday = 1;
    for (const bool restAllowed : {false, true}) {
        const ts::CompiledFormat compiled(format, parsed.elements, parsed.elements.size(),
                                          restAllowed);
        tm t = start;
        ts::ExtraFields extra;
        ts::MeridiemCache cache;
        const char* stop = compiled.run(begin, end, t, extra, cache);
        if (stop != nullptr && (stop < begin || stop > end)) std::abort();
        if (text != original) std::abort(); // a cut was not put back
        if (stop == nullptr && !parsed.elements.empty()) {
            const ts::Mismatch mismatch = ts::findMismatch(format, parsed.elements, text, start);
            if (mismatch.element >= parsed.elements.size() || mismatch.offset > text.size()) {
                std::abort();
            }
        }
        if (stop != nullptr && !extra.hasEpoch && t.tm_year > -2000 && t.tm_year < 10000) {
            ts::ZoneCursor cursor(zoneFor(data[0]));
            const ts::PlacedTime placed =
                ts::placeLocal(cursor, ts::epochSeconds(t), 0, ts::LocalRule::earlier,
                               ts::LocalRule::shiftBackward);
            if (placed.outcome != ts::PlacedTime::Outcome::placed) std::abort();
        }
    }
    const ts::CompiledFormat partial(format, parsed.elements, parsed.elements.size(), true);
    const ts::MatchStarts starts(format, parsed.elements);
    const ts::SearchableFormat searchable{partial, starts};
    tm t{};
    ts::ExtraFields extra;
    const char* matchBegin = nullptr;
    const char* matchEnd = nullptr;
    if (ts::searchText(searchable, begin, end, start, t, extra, matchBegin, matchEnd) &&
        (matchBegin < begin || matchEnd > end || matchEnd < matchBegin)) {
        std::abort();
    }
    // The readers straight on the text.
    for (const auto reader : {ts::readOffset, ts::readZoneName, ts::readFraction, ts::readEpoch,
                              ts::readSubsecondEpoch}) {
        ts::ExtraFields fields;
        const char* stop = reader(text.c_str(), fields);
        if (stop != nullptr && (stop < begin || stop > end)) std::abort();
    }
    return 0;
}
