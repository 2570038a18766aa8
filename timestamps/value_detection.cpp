#include "value_detection.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>

#include "log_shapes.h"
#include "shape_fit.h"
#include "text_parse.h"

namespace korvane::timestamps {
namespace {

// Of the sample, the few every row is tried on first: most rows read none
// of them and are dropped at once.
constexpr std::size_t firstLook = 64;
constexpr std::int64_t notATime = INT64_MIN;

// The table's rows, checked once in a process and shared, immutable, by
// every thread.
const std::vector<std::unique_ptr<const CheckedFormat>>& rowFormats() {
    static const std::vector<std::unique_ptr<const CheckedFormat>> formats = [] {
        std::vector<std::unique_ptr<const CheckedFormat>> made;
        for (const LogShape& shape : logShapes) {
            made.push_back(std::make_unique<const CheckedFormat>(shape.format));
        }
        return made;
    }();
    return formats;
}

// Each text's instant in nanoseconds, or notATime where the row does not
// read it whole, or reads it with a field not as wide as the row writes it
// ("17/06/09" is no %Y/%m/%d).
std::vector<std::int64_t> readAll(std::size_t row, const std::vector<std::string_view>& texts) {
    const CheckedFormat& format = *rowFormats()[row];
    ArrayRules rules;
    rules.nanoseconds = true;
    std::vector<std::int64_t> times(texts.size(), notATime);
    std::string copy;
    std::string scratch;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        copy.assign(texts[i].data(), texts[i].size()); // a NUL after it
        TextTime time;
        std::int64_t out = 0;
        const char* const text = copy.c_str();
        if (parseItem(format, rules, nullptr, text, copy.size(), scratch, out, time) ==
                ItemOutcome::value &&
            fitsShape(logShapes[row], text, text, text + copy.size(), text + copy.size())) {
            times[i] = out;
        }
    }
    return times;
}

bool readsAny(std::size_t row, const std::vector<std::string_view>& texts) {
    const std::vector<std::int64_t> times = readAll(row, texts);
    return std::any_of(times.begin(), times.end(), [](std::int64_t t) { return t != notATime; });
}

enum class Kind { local, placed, epoch };

Kind kindOf(const std::string& format) {
    if (format.find("%z") != std::string::npos || format.find("%Z") != std::string::npos) {
        return Kind::placed;
    }
    return format.find("%s") != std::string::npos || format.find("%Q") != std::string::npos
               ? Kind::epoch
               : Kind::local;
}

bool isDayFirst(const char* format) {
    return format[0] == '%' && format[1] == 'd';
}

struct Candidate {
    std::size_t row;
    std::size_t count;
    std::vector<std::int64_t> times;
};

// The rows that read the most of `texts`, best first.
std::vector<Candidate> candidates(const std::vector<std::string_view>& texts, DayOrder order) {
    const auto& formats = rowFormats();
    std::vector<std::string_view> look;
    const std::size_t step = std::max<std::size_t>(1, texts.size() / firstLook);
    for (std::size_t i = 0; i < texts.size(); i += step) look.push_back(texts[i]);
    std::vector<Candidate> read;
    for (std::size_t row = 0; row < formats.size(); ++row) {
        if (!readsAny(row, look)) continue;
        Candidate c{row, 0, readAll(row, texts)};
        c.count = static_cast<std::size_t>(
            std::count_if(c.times.begin(), c.times.end(), [](std::int64_t t) { return t != notATime; }));
        read.push_back(std::move(c));
    }
    if (read.empty()) return read;
    std::size_t best = 0;
    for (const Candidate& c : read) best = std::max(best, c.count);
    std::vector<Candidate> top;
    std::set<std::size_t> chosen;
    for (Candidate& c : read) {
        if (c.count == best) {
            chosen.insert(c.row);
            top.push_back(std::move(c));
        }
    }
    // Of a day-first row and its month-first twin that read the same
    // values, the caller's word decides; without one both stay, and
    // differ only where a value tells them apart.
    if (order == DayOrder::either) return top;
    std::vector<Candidate> kept;
    for (Candidate& c : top) {
        const int twin = logShapes[c.row].dayMonthSwapped;
        const bool twinChosen = twin >= 0 && chosen.count(static_cast<std::size_t>(twin)) != 0;
        if (!twinChosen || isDayFirst(logShapes[c.row].format) == (order == DayOrder::dayFirst)) {
            kept.push_back(std::move(c));
        }
    }
    return kept;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text.substr(0, 60)) + "'";
}

} // namespace

bool isMissingText(std::string_view text) {
    return text.empty() || text == "NaT" || text == "nat" || text == "NAT" || text == "nan" ||
           text == "NaN" || text == "NAN";
}

ValueDetection detectValues(const std::vector<std::string_view>& sample, DayOrder order) {
    ValueDetection result;
    if (sample.empty()) return result;
    std::vector<std::string_view> left = sample;
    while (!left.empty() && result.rows.size() < mostValueShapes) {
        std::vector<Candidate> top = candidates(left, order);
        if (top.empty()) break;
        const Candidate& first = top[0];
        for (std::size_t k = 1; k < top.size(); ++k) {
            // Rows that read different values do not disagree; two that
            // read one value as two times do.
            for (std::size_t i = 0; i < left.size(); ++i) {
                const std::int64_t a = first.times[i];
                const std::int64_t b = top[k].times[i];
                if (a != b && a != notATime && b != notATime) {
                    result.rows.clear();
                    result.problem = std::string("the values fit both '") +
                                     logShapes[first.row].format + "' and '" +
                                     logShapes[top[k].row].format + "', which read " +
                                     quoted(left[i]) + " as different times; give the format";
                    return result;
                }
            }
        }
        // A day-first column and a month-first one are never mixed, nor
        // local times with offsets or epochs.
        if (!result.rows.empty()) {
            const int twin = logShapes[first.row].dayMonthSwapped;
            const bool twinFound =
                std::any_of(result.rows.begin(), result.rows.end(), [&](const DetectedRow& r) {
                    return twin >= 0 && r.shape == static_cast<std::size_t>(twin);
                });
            if (twinFound || kindOf(logShapes[first.row].format) !=
                                 kindOf(logShapes[result.rows[0].shape].format)) {
                break;
            }
        }
        result.rows.push_back({first.row, first.count});
        std::vector<std::string_view> rest;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (first.times[i] == notATime) rest.push_back(left[i]);
        }
        left = std::move(rest);
    }
    if (result.rows.empty()) {
        result.problem = "no format of the table of timestamp shapes reads " + quoted(sample[0]) +
                         ", the first of the " + std::to_string(sample.size()) +
                         " values looked at; give the format";
    }
    return result;
}

} // namespace korvane::timestamps
