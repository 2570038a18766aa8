// A C++ user's program, built as C++17 and as C++20: includes the installed
// header and links the installed library, nothing else.
#include <korvane/timestamps.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

// The builder passes the language year it asked the compiler for.
static_assert(__cplusplus >= KORVANE_CONSUMER_CPLUSPLUS, "not compiled in the language asked for");

namespace {

// A string_view need not end in a null, so its data and size go to the C function together.
std::int32_t parse(const korvane_ts_format* format, std::string_view text,
                   korvane_ts_result& result, korvane_ts_error& error) {
    return korvane_ts_parse(format, text.data(), text.size(), nullptr, &result, &error);
}

} // namespace

int main() {
    // size() of the view already leaves out the literal's terminator, so nothing is subtracted
    // when compiling.
    constexpr std::string_view pattern = "%Y-%m-%dT%H:%M:%S.%f%z";
    korvane_ts_error error{};
    korvane_ts_format* format = korvane_ts_format_compile(pattern.data(), pattern.size(), &error);
    if (format == nullptr) {
        std::printf("the format does not compile: %s\n", error.message);
        return 1;
    }
    bool failed = false;
    korvane_ts_result result{};
    std::int32_t status = parse(format, "2021-03-07T14:05:09.123+01:00", result, error);
    // The local time less its one-hour offset gives 13:05:09.123 UTC, in nanoseconds since the
    // epoch.
    if (status != KORVANE_TS_OK || result.nanoseconds != 1615122309123000000 ||
        result.offset != 3600) {
        // The cast makes the 64-bit count match %lld whichever type std::int64_t is, and int{}
        // refuses to compile if the conversion would narrow.
        std::printf("unexpected parse result: status %d, %lld ns, offset %d\n", int{status},
                    static_cast<long long>(result.nanoseconds), int{result.offset});
        failed = true;
    }
    // Well formed but no calendar day: the returned status and the one in error must agree.
    status = parse(format, "2021-02-30T00:00:00.0+00:00", result, error);
    if (status != KORVANE_TS_INVALID_TIME || error.status != KORVANE_TS_INVALID_TIME) {
        std::printf("30 February: status %d (%s), not an invalid time\n", int{status},
                    korvane_ts_status_name(status));
        failed = true;
    }
    // Reached after either check fails too, since those only set failed; the earlier return has no
    // format to free.
    korvane_ts_format_free(format);
    if (!failed) std::puts("parsed");
    return failed ? 1 : 0;
}
