#include "shape_detection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "format_check.h"
#include "log_shapes.h"
#include "shape_fit.h"

namespace korvane::timestamps {
namespace {

// Rows of the table as a mask.
using ShapeSet = std::uint64_t;
static_assert(logShapeCount <= sizeof(ShapeSet) * 8, "a bit a row");

// Per row, the lines not yet covered it reads.
void tally(const std::vector<ShapeSet>& lines, const std::vector<unsigned char>& covered,
           std::size_t (&counts)[logShapeCount]) {
    for (std::size_t& n : counts) {
        n = 0;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (covered[i] != 0) continue;
        for (ShapeSet rows = lines[i]; rows != 0; rows &= rows - 1) {
            std::size_t shape = 0;
            while ((rows >> shape & 1U) == 0) {
                ++shape;
            }
            ++counts[shape];
        }
    }
}

PlanSettings searchedFor(const PlanSettings& given) {
    PlanSettings settings;
    settings.restAllowed = true;
    settings.search = true;
    settings.hasYear = given.hasYear;
    settings.year = given.year;
    settings.readsAbbreviations = given.readsAbbreviations;
    settings.foldsCase = false;
    settings.asShapes = true;
    return settings;
}

// Where a line's timestamp stands: its byte from the line's start, and the
// blank-separated field it begins in.
struct Place {
    std::size_t offset = 0;
    std::size_t field = 0;
    // A zone's abbreviation right after the timestamp, which the row does
    // not read: where it is in the lines, and its length (0: none).
    std::size_t zoneWord = 0;
    std::size_t zoneLength = 0;
};

// Fields are split by spaces and tabs, as logs write them.
bool splitsFields(char c) {
    return c == ' ' || c == '\t';
}

std::size_t fieldOf(const char* line, const char* at) {
    std::size_t field = 0;
    bool inField = false;
    bool any = false;
    for (const char* c = line; c < at; ++c) {
        if (splitsFields(*c)) {
            inField = false;
            continue;
        }
        if (!inField && any) ++field;
        inField = true;
        any = true;
    }
    // A match right after a blank begins a field of its own.
    return at > line && splitsFields(at[-1]) && any ? field + 1 : field;
}

// Whether more than half of `lines` agree on one place, by offset or by
// field: a majority vote of each, checked.
template <class PlaceOf>
bool halfAgreeOn(const std::vector<std::size_t>& lines, const PlaceOf& placeOf) {
    std::size_t candidate = 0;
    std::size_t votes = 0;
    for (const std::size_t i : lines) {
        if (votes == 0) candidate = placeOf(i);
        votes += placeOf(i) == candidate ? std::size_t{1} : ~std::size_t{0};
    }
    std::size_t agree = 0;
    for (const std::size_t i : lines) agree += placeOf(i) == candidate ? std::size_t{1} : std::size_t{0};
    return agree * 2 > lines.size();
}

bool halfAgree(const std::vector<Place>& places, const std::vector<std::size_t>& lines) {
    return halfAgreeOn(lines, [&](std::size_t i) { return places[i].offset; }) ||
           halfAgreeOn(lines, [&](std::size_t i) { return places[i].field; });
}

// The most of `lines` that agree on one place, for the message that says so.
std::size_t mostAtOnePlace(const std::vector<Place>& places, const std::vector<std::size_t>& lines) {
    std::map<std::size_t, std::size_t> offsets;
    std::map<std::size_t, std::size_t> fields;
    std::size_t most = 0;
    for (const std::size_t i : lines) {
        most = std::max({most, ++offsets[places[i].offset], ++fields[places[i].field]});
    }
    return most;
}

bool readsZone(const char* format) {
    return std::strstr(format, "%z") != nullptr || std::strstr(format, "%Z") != nullptr;
}

} // namespace

ShapeDetector::ShapeDetector(const PlanSettings& settings) : settings_(searchedFor(settings)) {
    formats_.reserve(logShapeCount);
    plans_.reserve(logShapeCount);
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        formats_.emplace_back(logShapes[i].format);
    }
    // The table's FORMATs are checked by its own tests.
    for (const std::string& format : formats_) {
        plans_.emplace_back(format, parseFormat(format), settings_);
    }
    // Only a row some other row swaps day and month with is read alone.
    single_.reserve(logShapeCount);
    anchored_.reserve(logShapeCount);
    swapped_.assign(logShapeCount, nullptr);
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        if (logShapes[i].dayMonthSwapped < 0) continue;
        const auto other = static_cast<std::size_t>(logShapes[i].dayMonthSwapped);
        single_.emplace_back(1, plans_[other]);
        anchored_.emplace_back(single_.back(), false, false);
        swapped_[i] = &anchored_.back();
    }
    finder_.reset(new MatchFinder(plans_, true, false));
    for (std::size_t i = 0; i < logShapeCount; ++i) {
        readsZone_[i] = readsZone(logShapes[i].format) ? 1 : 0;
    }
}

Detection ShapeDetector::detect(const std::string& text) {
    MatchFinder& finder = *finder_;
    Detection detection;
    std::vector<ShapeSet> found;        // per line, the rows that read its timestamp
    std::vector<unsigned char> atStart; // per line, whether that timestamp begins it
    std::vector<Place> places;          // per line, where it stands
    found.reserve(detectionLines);
    atStart.reserve(detectionLines);
    places.reserve(detectionLines);
    Match match; // what find() leaves is kept from line to line, unread
    Match other;
    // The lines are read where they lie in one copy of the text, each ended
    // by a terminator put in its newline's place for the time of its read.
    std::string lines = text;
    std::size_t begin = lines.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (begin < lines.size() && detection.linesRead < detectionLines) {
        std::size_t end = lines.find('\n', begin);
        if (end == std::string::npos) end = lines.size();
        char* const line = &lines[begin];
        std::size_t length = end - begin;
        if (length != 0 && line[length - 1] == '\r') --length;
        begin = end + 1;
        const char kept = line[length];
        line[length] = '\0';
        ++detection.linesRead;
        ShapeSet rows = 0;
        if (finder.find(line, length, match)) {
            rows = ShapeSet{1} << match.format;
            const int swapped = logShapes[match.format].dayMonthSwapped;
            const auto offset = static_cast<std::size_t>(match.begin - line);
            if (swapped >= 0 &&
                swapped_[match.format]->find(line + offset, length - offset, other) &&
                other.end - (line + offset) == match.end - match.begin) {
                rows |= ShapeSet{1} << swapped;
            }
            atStart.push_back(offset == 0 ? 1 : 0);
            const std::size_t word =
                readsZone_[match.format] != 0 ? 0 : zoneWordAfter(match.end, line + length);
            places.push_back({offset, fieldOf(line, match.begin),
                              static_cast<std::size_t>(match.end + 1 - lines.data()), word});
        } else {
            atStart.push_back(0);
            places.emplace_back();
        }
        line[length] = kept;
        found.push_back(rows);
    }
    // Most lines first; then each next row for the lines none before it
    // reads.
    std::vector<unsigned char> covered(found.size(), 0);
    std::size_t counts[logShapeCount];
    for (;;) {
        tally(found, covered, counts);
        std::size_t best = 0;
        std::size_t bestLines = 0;
        for (std::size_t shape = 0; shape < logShapeCount; ++shape) {
            if (counts[shape] > bestLines) {
                best = shape;
                bestLines = counts[shape];
            }
        }
        if (bestLines == 0) break;
        const int swapped = logShapes[best].dayMonthSwapped;
        if (swapped >= 0 && counts[static_cast<std::size_t>(swapped)] == bestLines) {
            detection.undecided = true;
            detection.either[0] = best;
            detection.either[1] = static_cast<std::size_t>(swapped);
            detection.undecidedLines = bestLines;
            detection.formats.clear();
            return detection;
        }
        DetectedFormat format{best, bestLines, true};
        std::vector<std::size_t> its;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (covered[i] != 0 || (found[i] >> best & 1U) == 0) continue;
            covered[i] = 1;
            format.atStart = format.atStart && atStart[i] != 0;
            its.push_back(i);
        }
        const char* const row = logShapes[best].format;
        if (!halfAgree(places, its)) {
            // A date a message quotes stands anywhere; a log's own stamp at
            // one place.
            if (!detection.formats.empty()) continue;
            detection.refused = std::to_string(its.size()) + " of " +
                                std::to_string(detection.linesRead) + " lines hold " + row +
                                ", but only " + std::to_string(mostAtOnePlace(places, its)) +
                                " of them at one place: give -F";
            detection.formats.clear();
            return detection;
        }
        for (const std::size_t i : its) {
            if (places[i].zoneLength == 0) continue;
            const std::string word = lines.substr(places[i].zoneWord, places[i].zoneLength);
            detection.refused = std::to_string(its.size()) + " of " +
                                std::to_string(detection.linesRead) + " lines hold " + row +
                                " followed by the zone's abbreviation " + word +
                                ", which no row reads without a zone: give the zone it names "
                                "with --zone";
            detection.formats.clear();
            return detection;
        }
        detection.formats.push_back(format);
    }
    return detection;
}

} // namespace korvane::timestamps
