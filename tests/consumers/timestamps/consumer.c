/* A C99 user's program: includes the installed header and links the
 * installed library, nothing else. */
#include <korvane/timestamps.h>

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

/* The length is passed explicitly and leaves out the terminator. */
static int32_t parse(const korvane_ts_format* format, const char* text, korvane_ts_result* result,
                     korvane_ts_error* error) {
    return korvane_ts_parse(format, text, strlen(text), NULL, result, error);
}

int main(void) {
    static const char pattern[] = "%Y-%m-%dT%H:%M:%S.%f%z";
    korvane_ts_error error;
    korvane_ts_result result;
    korvane_ts_format* format;
    int32_t status;
    /* Failures are collected rather than returned at once, so both checks run and the format is
       still freed; the value doubles as the exit status. */
    int failed = 0;

    /* The header built against and the library loaded are one release. */
    if (korvane_ts_version() != KORVANE_TS_VERSION_NUMBER) {
        printf("the library is version %" PRIu32 ", the header %d\n", korvane_ts_version(),
               KORVANE_TS_VERSION_NUMBER);
        return 1;
    }
    /* sizeof counts the terminating null, hence the - 1; it works only while pattern is an array,
       not a pointer. */
    format = korvane_ts_format_compile(pattern, sizeof pattern - 1, &error);
    if (format == NULL) {
        printf("the format does not compile: %s\n", error.message);
        return 1;
    }
    status = parse(format, "2021-03-07T14:05:09.123+01:00", &result, &error);
    /* 14:05:09.123 at +01:00 is 13:05:09.123 UTC, which is 1615122309 seconds after the epoch plus
       123000000 ns. The offset is in seconds. */
    if (status != KORVANE_TS_OK || result.nanoseconds != INT64_C(1615122309123000000) ||
        result.offset != 3600) {
        printf("unexpected parse result: status %" PRId32 ", %" PRId64 " ns, offset %" PRId32 "\n",
               status, result.nanoseconds, result.offset);
        failed = 1;
    }
    /* The text fits the pattern, but February has no 30th, so the time is refused rather than the
       match; nanoseconds must then hold INT64_MIN. */
    status = parse(format, "2021-02-30T00:00:00.0+00:00", &result, &error);
    if (status != KORVANE_TS_INVALID_TIME || error.status != KORVANE_TS_INVALID_TIME ||
        result.nanoseconds != INT64_MIN) {
        printf("30 February: status %" PRId32 " (%s), not an invalid time\n", status,
               korvane_ts_status_name(status));
        failed = 1;
    }
    korvane_ts_format_free(format);
    if (!failed) puts("parsed");
    return failed;
}
