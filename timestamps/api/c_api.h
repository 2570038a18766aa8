// What the C ABI's files share: the handles' insides, the options read and
// checked once a call, a text copied so that it ends in a NUL, and the
// error record filled.
#ifndef KORVANE_TIMESTAMPS_API_C_API_H
#define KORVANE_TIMESTAMPS_API_C_API_H

#include <korvane/timestamps.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "text_parse.h"
#include "time_zone.h"

struct korvane_ts_format {
    explicit korvane_ts_format(std::string text) : checked(std::move(text)) {}
    korvane::timestamps::CheckedFormat checked;
};

struct korvane_ts_zone {
    korvane::timestamps::TimeZone zone;
};

namespace korvane::timestamps::api {

// Returns `status`, with the error record (when there is one) filled.
std::int32_t fail(korvane_ts_error* error, std::int32_t status, std::uint64_t offset,
                  const char* message);
inline std::int32_t fail(korvane_ts_error* error, std::int32_t status, std::uint64_t offset,
                         const std::string& message) {
    return fail(error, status, offset, message.c_str());
}

// The options of a call, checked: a rule or flag this version does not know,
// or reserved words set, refuse the call rather than be ignored.
struct CallRules {
    ArrayRules rules;
    const TimeZone* zone = nullptr;
    bool prefix = false; // rules.anyCase says whether names are read in any case
};
bool readOptions(const korvane_ts_options* options, CallRules& out, korvane_ts_error* error,
                 std::int32_t& status);

// A text with a NUL after it, as the layer reads one: on the stack when it
// is short, in a buffer the thread keeps otherwise. `data()` is null when
// no memory could be had.
class TextCopy {
  public:
    TextCopy(const char* text, std::size_t size);
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;
    char* data() const { return data_; }

  private:
    char small_[KORVANE_TS_SHORT_TEXT + 1];
    char* data_;
};

// UTC, for a cursor that no zone was given to: it lives as long as the
// process, as a cursor's zone must outlive it.
const TimeZone& utcZone();

// The thread's buffer for the layer's own copies (a text cut after its AM
// or PM, a text folded), kept between calls so that a loop allocates once.
std::string& threadScratch();

// The status of an item's outcome.
std::int32_t statusOf(ItemOutcome outcome);

// korvane_ts_parse without its quick reading of whole ISO 8601 texts: what
// that reading must equal, field for field.
std::int32_t parseWithoutShortcut(const korvane_ts_format* format, const char* text,
                                  std::size_t length, const korvane_ts_options* options,
                                  korvane_ts_result* result, korvane_ts_error* error);

} // namespace korvane::timestamps::api

#endif // KORVANE_TIMESTAMPS_API_C_API_H
