// Which rows of the table of log shapes read a column of whole values (each
// text a timestamp alone, as korvane_date's format=None takes them): the row
// that reads the most of the sample wins; a second row only for the values
// the first leaves, and only of the same kind (local times, times with an
// offset, epochs) and never a day-first row beside its month-first twin.
// Rows that read the same value as different times decide nothing.
#ifndef KORVANE_TIMESTAMPS_VALUE_DETECTION_H
#define KORVANE_TIMESTAMPS_VALUE_DETECTION_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::timestamps {

// The most values of a column looked at, spread over it.
constexpr std::size_t valueSampleSize = 1000;
// The most rows one column may mix (ISO 8601 with and without a fraction).
constexpr std::size_t mostValueShapes = 4;

// Which of two twin rows a caller prefers when no value tells them apart.
enum class DayOrder { either, dayFirst, monthFirst };

struct DetectedRow {
    std::size_t shape; // the row of logShapes
    std::size_t count; // the sampled values it reads that no row before it reads
};

struct ValueDetection {
    std::vector<DetectedRow> rows; // most first; empty with `problem` when refused
    std::string problem;
};

// Whether a text is a missing value, not a time: "", and NaT and NaN as
// pandas writes them.
bool isMissingText(std::string_view text);

// Up to valueSampleSize indexes of texts that are no missing value, spread
// evenly over `count` items; `textAt(i)` gives item i.
template <class TextAt>
std::vector<std::string_view> sampleValues(std::size_t count, const TextAt& textAt) {
    std::vector<std::string_view> taken;
    const std::size_t step = count / valueSampleSize > 1 ? count / valueSampleSize : 1;
    for (std::size_t i = 0; i < count && taken.size() < valueSampleSize; i += step) {
        const std::string_view text = textAt(i);
        if (!isMissingText(text)) taken.push_back(text);
    }
    return taken;
}

// The rows for `sample` (no missing value in it); no rows and no problem
// when the sample is empty.
ValueDetection detectValues(const std::vector<std::string_view>& sample, DayOrder order);

} // namespace korvane::timestamps

#endif // KORVANE_TIMESTAMPS_VALUE_DETECTION_H
