// Formats found rather than given: the lines of a log by the line
// detector's rule, a column of values by the whole-value rule.
#include <cstring>
#include <new>
#include <string>

#include "c_api.h"
#include "log_shapes.h"
#include "shape_detection.h"
#include "value_detection.h"

namespace korvane::timestamps::api {
namespace {

// Both detectors follow one path. An entry point checks the pointers, zeroes the count and turns
// std::bad_alloc into a status. The function behind it reads the flags into a day order, runs the
// line or value detection, and passes each shape it found to Found, which writes rows into the
// caller's array. Shapes travel as indexes into logShapes until Found looks up their format and
// name. The line detector is kept once a thread and reused from call to call, while everything
// else lives only for the call.
bool readFlags(std::uint32_t flags, DayOrder& order, korvane_ts_error* error,
               std::int32_t& status) {
    // The mask catches bits other than the two flags, and the second test catches both set at
    // once, which would name two orders. On refusal `status` holds the code to return and `order`
    // is left as it was.
    if ((flags & ~std::uint32_t{KORVANE_TS_DAY_FIRST | KORVANE_TS_MONTH_FIRST}) != 0 ||
        flags == (KORVANE_TS_DAY_FIRST | KORVANE_TS_MONTH_FIRST)) {
        status = fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                      "the flags are KORVANE_TS_DAY_FIRST or KORVANE_TS_MONTH_FIRST, or none");
        return false;
    }
    order = (flags & KORVANE_TS_DAY_FIRST) != 0     ? DayOrder::dayFirst
            : (flags & KORVANE_TS_MONTH_FIRST) != 0 ? DayOrder::monthFirst
                                                    : DayOrder::either;
    return true;
}

// The table planned once a thread: planning costs as much as looking at a
// few hundred lines, and a detector keeps state while it looks.
ShapeDetector& threadDetector() {
    thread_local ShapeDetector detector{PlanSettings{}};
    return detector;
}

// Counts all formats offered but writes only those that fit, so the caller learns the size it
// needs. With room for 2 and 3 formats found, out[0] and out[1] are filled, `count` reaches 3, and
// finish returns KORVANE_TS_OUTPUT_TOO_SHORT.
struct Found {
    korvane_ts_detected* out;
    std::size_t capacity;
    std::size_t count = 0;

    void add(std::size_t shape, std::uint64_t lines, bool atStart) {
        // The bound is tested before the write, so a null array with a capacity of 0 is never
        // touched.
        if (count < capacity) {
            out[count] = korvane_ts_detected{logShapes[shape].format, logShapes[shape].name, lines,
                                             atStart ? 1U : 0U, 0U};
        }
        ++count;
    }
    // Stores the full count before judging the room: after a too-short status, `*total` is still
    // the capacity to call again with, and the rows that fitted are in place.
    std::int32_t finish(std::size_t* total, korvane_ts_error* error) const {
        *total = count;
        if (count <= capacity) return KORVANE_TS_OK;
        return fail(error, KORVANE_TS_OUTPUT_TOO_SHORT, 0,
                    std::to_string(count) + " formats found, room for " +
                        std::to_string(capacity));
    }
};

std::int32_t detectLines(const char* text, std::size_t length, std::uint32_t flags,
                         korvane_ts_detected* found, std::size_t capacity, std::size_t* count,
                         korvane_ts_error* error) {
    DayOrder order = DayOrder::either;
    std::int32_t status = KORVANE_TS_OK;
    if (!readFlags(flags, order, error, status)) return status;
    const Detection detection = threadDetector().detect(std::string(text, length));
    Found out{found, capacity};
    // An undecided detection is handled before `refused` and `formats` are looked at: the caller's
    // day order can settle it, and without one the call fails naming both candidate formats.
    if (detection.undecided) {
        const std::size_t a = detection.either[0];
        const std::size_t b = detection.either[1];
        if (order == DayOrder::either) {
            return fail(error, KORVANE_TS_NOT_DETECTED, 0,
                        std::to_string(detection.undecidedLines) + " of " +
                            std::to_string(detection.linesRead) +
                            " lines could be day-first or month-first: " + logShapes[a].format +
                            " or " + logShapes[b].format +
                            "; give the format, or KORVANE_TS_DAY_FIRST or _MONTH_FIRST");
        }
        // The format's own first field tells which candidate is day-first. If `a` starts with %d
        // and the caller asked for month-first, the comparison is true == false, so `b` is chosen;
        // if `a` starts with another field, true == true picks `a`.
        const bool aDayFirst = logShapes[a].format[0] == '%' && logShapes[a].format[1] == 'd';
        const std::size_t chosen = aDayFirst == (order == DayOrder::dayFirst) ? a : b;
        out.add(chosen, detection.undecidedLines, false);
        for (const DetectedFormat& f : detection.formats) {
            // Both candidates are left out here: the chosen one has already been added as the
            // first row, and the other contradicts the caller's order.
            if (f.shape != a && f.shape != b) out.add(f.shape, f.lines, f.atStart);
        }
        return out.finish(count, error);
    }
    if (!detection.refused.empty()) {
        return fail(error, KORVANE_TS_NOT_DETECTED, 0, detection.refused);
    }
    // An empty result is a failure and not a success with zero rows. The message separates a text
    // that gave no lines from lines in which no shape fitted.
    if (detection.formats.empty()) {
        return fail(error, KORVANE_TS_NOT_DETECTED, 0,
                    detection.linesRead == 0
                        ? std::string("no lines to detect a format in")
                        : "no format of the table of timestamp shapes finds a timestamp in the " +
                              std::to_string(detection.linesRead) + " lines looked at");
    }
    for (const DetectedFormat& f : detection.formats) out.add(f.shape, f.lines, f.atStart);
    return out.finish(count, error);
}

std::int32_t detectValuesOf(const korvane_ts_text* values, std::size_t count, std::uint32_t flags,
                            korvane_ts_detected* found, std::size_t capacity,
                            std::size_t* foundCount, korvane_ts_error* error) {
    DayOrder order = DayOrder::either;
    std::int32_t status = KORVANE_TS_OK;
    if (!readFlags(flags, order, error, status)) return status;
    bool nullItem = false;
    // The views point into the caller's values without copying them, so those must stay put until
    // detection ends. A null pointer of length 0 counts as an empty value; a null with a length is
    // only noted in `nullItem`, as the callback has no way to return an error, and the call is
    // refused once sampling is over.
    const std::vector<std::string_view> sample = sampleValues(count, [&](std::size_t i) {
        if (values[i].data == nullptr) {
            nullItem = nullItem || values[i].length != 0;
            return std::string_view();
        }
        return std::string_view(values[i].data, values[i].length);
    });
    if (nullItem) return fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "a value is a null pointer");
    if (sample.empty()) {
        return fail(error, KORVANE_TS_NOT_DETECTED, 0, "no value that is not missing to look at");
    }
    const ValueDetection detection = detectValues(sample, order);
    if (!detection.problem.empty()) return fail(error, KORVANE_TS_NOT_DETECTED, 0, detection.problem);
    Found out{found, capacity};
    // The at-start mark is set on each row, since a value is matched as a whole and not searched
    // for a timestamp inside it.
    for (const DetectedRow& row : detection.rows) out.add(row.shape, row.count, true);
    return out.finish(foundCount, error);
}

} // namespace
} // namespace korvane::timestamps::api

extern "C" {

KORVANE_TS_API int32_t korvane_ts_detect_lines(const char* text, size_t length, uint32_t flags,
                                               korvane_ts_detected* found, size_t capacity,
                                               size_t* count, korvane_ts_error* error) {
    namespace api = korvane::timestamps::api;
    // Null is accepted where the matching size is 0, but `count` is required in each call because
    // finish writes through it.
    if ((text == nullptr && length != 0) || count == nullptr || (found == nullptr && capacity != 0)) {
        return api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                         "the text, the count and the output must not be null pointers");
    }
    *count = 0;
    try {
        // A null text of length 0 is replaced by an empty literal, so the std::string built from
        // it starts from a real pointer.
        return api::detectLines(text != nullptr ? text : "", length, flags, found, capacity, count,
                                error);
    } catch (const std::bad_alloc&) {
        return api::fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory detecting the format");
    }
}

KORVANE_TS_API int32_t korvane_ts_detect_values(const korvane_ts_text* values, size_t count,
                                                uint32_t flags, korvane_ts_detected* found,
                                                size_t capacity, size_t* found_count,
                                                korvane_ts_error* error) {
    namespace api = korvane::timestamps::api;
    if ((values == nullptr && count != 0) || found_count == nullptr ||
        (found == nullptr && capacity != 0)) {
        return api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0,
                         "the values, the count and the output must not be null pointers");
    }
    *found_count = 0;
    try {
        return api::detectValuesOf(values, count, flags, found, capacity, found_count, error);
    } catch (const std::bad_alloc&) {
        return api::fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory detecting the format");
    }
}

} // extern "C"
