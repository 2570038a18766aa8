// Formats compiled once, for any number of parses on any number of threads.
#include <new>
#include <string>

#include "c_api.h"
#include "problem_text.h"

namespace api = korvane::timestamps::api;

extern "C" {

// Reads exactly `length` bytes, so the format needs no terminator. The caller owns the handle
// returned and gives it back through korvane_ts_format_free; a null return means a refusal, with
// its reason passed to `error`.
KORVANE_TS_API korvane_ts_format* korvane_ts_format_compile(const char* format, size_t length,
                                                            korvane_ts_error* error) {
    if (format == nullptr) {
        api::fail(error, KORVANE_TS_BAD_ARGUMENT, 0, "the format is a null pointer");
        return nullptr;
    }
    // Tested before the copy below, so an oversized length costs no allocation. A format of
    // exactly KORVANE_TS_MAX_FORMAT bytes passes.
    if (length > KORVANE_TS_MAX_FORMAT) {
        api::fail(error, KORVANE_TS_BAD_FORMAT, KORVANE_TS_MAX_FORMAT,
                  "the format is " + std::to_string(length) + " bytes long, more than the " +
                      std::to_string(KORVANE_TS_MAX_FORMAT) + " taken");
        return nullptr;
    }
    // The layer's containers allocate; running out of memory is a status
    // here, never an exception through a C caller.
    try {
        std::string text(format, length);
        // The copy is made by length, so a NUL inside survives to be found and its offset
        // reported: the five bytes %Y, NUL, %m give 2.
        if (text.find('\0') != std::string::npos) {
            api::fail(error, KORVANE_TS_BAD_FORMAT, text.find('\0'), "the format contains a NUL byte");
            return nullptr;
        }
        const korvane::timestamps::ParsedFormat parsed = korvane::timestamps::parseFormat(text);
        if (parsed.problem.kind != korvane::timestamps::FormatProblem::Kind::none) {
            api::fail(error, KORVANE_TS_BAD_FORMAT, parsed.problem.begin,
                      korvane::timestamps::describeFormatProblem(text, parsed.problem));
            return nullptr;
        }
        // The text is moved only here, once describeFormatProblem can no longer need it. A failed
        // allocation lands in the catch below.
        return new korvane_ts_format(std::move(text));
    } catch (const std::bad_alloc&) {
        api::fail(error, KORVANE_TS_NO_MEMORY, 0, "out of memory compiling the format");
        return nullptr;
    }
}

KORVANE_TS_API void korvane_ts_format_free(korvane_ts_format* format) {
    delete format;
}

KORVANE_TS_API int32_t korvane_ts_format_is_aware(const korvane_ts_format* format) {
    // A null format answers 0, the same as a format that is not aware.
    return format != nullptr && format->checked.aware ? 1 : 0;
}

} // extern "C"
