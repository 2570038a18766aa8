/* A C program on korvane-timestamps.dll, as Windows programs link it: the
 * MinGW-w64 build through the GNU import library, the MSVC-ABI build
 * (clang-cl, no C runtime start-up code) through the MSVC one, against the
 * same DLL. Besides the answers, it checks that both compilers lay out the
 * header's structs as the DLL does, and that the DLL's own threads run.
 *
 * The last line is "PASS <machine>: ..." or "FAIL <machine>: ...". Scripts
 * look for it: a program that never ran prints nothing and may still exit 0.
 */
#include <korvane/timestamps.h>

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN64)
static const char* const machine = "x64";
#else
static const char* const machine = "x86";
#endif

static int failures = 0;

static void expect(int holds, const char* what) {
    if (!holds) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

static void expect_status(int32_t status, int32_t expected, const char* what) {
    if (status != expected) {
        printf("FAILED: %s: status %d (%s), not %d\n", what, (int)status,
               korvane_ts_status_name(status), (int)expected);
        ++failures;
    }
}

static void expect_message(const korvane_ts_error* error, int32_t status, const char* what) {
    expect_status(error->status, status, what);
    /* A message, NUL-terminated within the buffer. */
    if (error->message[0] == '\0' || memchr(error->message, '\0', sizeof error->message) == NULL) {
        printf("FAILED: %s: no message\n", what);
        ++failures;
    }
}

static const char format_text[] = "%Y-%m-%dT%H:%M:%S.%f%z";
static const char instant_text[] = "2021-03-07T14:05:09.123+01:00";
static const char no_such_day[] = "2021-02-30T00:00:00.0+00:00";

static void check_parse(const korvane_ts_format* format) {
    korvane_ts_result r;
    korvane_ts_error error;
    memset(&error, 0, sizeof error);
    expect_status(korvane_ts_parse(format, instant_text, sizeof instant_text - 1, NULL, &r, &error),
                  KORVANE_TS_OK, instant_text);
    if (r.nanoseconds != INT64_C(1615122309123000000)) {
        printf("FAILED: %s: %" PRId64 " nanoseconds\n", instant_text, r.nanoseconds);
        ++failures;
    }
    /* Fields on both sides of the 64-bit ones: a struct laid out otherwise
     * than the DLL's shifts them. */
    expect(r.seconds == INT64_C(1615122309) && r.subsecond == 123000000u, "seconds and subsecond");
    expect(r.offset == 3600 && r.has_offset == 1, "offset +01:00, read from the text");
    expect(r.year == 2021 && r.month == 3 && r.day == 7 && r.hour == 14 && r.minute == 5 &&
               r.second == 9,
           "the civil fields");
    expect(r.fraction == 123u && r.fraction_digits == 3, "the fraction's digits");
    expect(r.begin == 0 && r.end == sizeof instant_text - 1, "the match's bounds");

    expect_status(korvane_ts_parse(format, no_such_day, sizeof no_such_day - 1, NULL, &r, &error),
                  KORVANE_TS_INVALID_TIME, no_such_day);
    expect_message(&error, KORVANE_TS_INVALID_TIME, no_such_day);
    expect(r.nanoseconds == INT64_MIN, "no instant for 30 February");
}

/* Two texts over up to two of the DLL's own threads. */
static void check_bulk(const korvane_ts_format* format) {
    korvane_ts_text texts[2];
    int64_t out[2] = {0, 0};
    uint8_t status[2] = {0, 0};
    korvane_ts_bulk_summary summary;
    texts[0].data = instant_text;
    texts[0].length = sizeof instant_text - 1;
    texts[1].data = no_such_day;
    texts[1].length = sizeof no_such_day - 1;
    expect_status(korvane_ts_parse_texts(format, texts, 2, NULL, out, 2, status, 2, &summary),
                  KORVANE_TS_INVALID_TIME, "parse_texts");
    expect(out[0] == INT64_C(1615122309123000000) && out[1] == INT64_MIN, "parse_texts' instants");
    expect(status[0] == KORVANE_TS_OK && status[1] == KORVANE_TS_INVALID_TIME,
           "parse_texts' statuses");
    expect(summary.failed == 1 && summary.first_failed == 1, "parse_texts' summary");
    expect_status(summary.first_error.status, KORVANE_TS_INVALID_TIME, "parse_texts' first error");
}

/* This build reads no tz database: UTC and fixed offsets alone. */
static void check_zones(void) {
    static const struct {
        const char* name;
        int32_t seconds_east;
    } loaded[] = {{"UTC", 0}, {"+05:30", 19800}, {"-0800", -28800}};
    korvane_ts_error error;
    size_t i;
    memset(&error, 0, sizeof error);
    expect(korvane_ts_has_tz_database() == 0, "no tz database");
    expect(korvane_ts_zone_load("Europe/Paris", 12, &error) == NULL, "Europe/Paris refused");
    expect_message(&error, KORVANE_TS_UNKNOWN_ZONE, "Europe/Paris");
    for (i = 0; i < sizeof loaded / sizeof loaded[0]; ++i) {
        int32_t seconds_east = -1;
        korvane_ts_zone* zone = korvane_ts_zone_load(loaded[i].name, strlen(loaded[i].name), &error);
        if (zone == NULL) {
            printf("FAILED: zone %s: %s\n", loaded[i].name, error.message);
            ++failures;
            continue;
        }
        expect_status(korvane_ts_zone_offset_at(zone, 1615122309, &seconds_east), KORVANE_TS_OK,
                      loaded[i].name);
        if (seconds_east != loaded[i].seconds_east) {
            printf("FAILED: zone %s: %d seconds east\n", loaded[i].name, (int)seconds_east);
            ++failures;
        }
        korvane_ts_zone_free(zone);
    }
}

static int run(void) {
    korvane_ts_error error;
    korvane_ts_format* format;
    memset(&error, 0, sizeof error);
    expect(korvane_ts_version() == KORVANE_TS_VERSION_NUMBER, "the DLL's version is the header's");
    format = korvane_ts_format_compile(format_text, sizeof format_text - 1, &error);
    if (format == NULL) {
        printf("FAILED: %s does not compile: %s\n", format_text, error.message);
        ++failures;
    } else {
        expect(korvane_ts_format_is_aware(format) == 1, "%z makes the format aware");
        check_parse(format);
        check_bulk(format);
        korvane_ts_format_free(format);
    }
    check_zones();
    if (failures != 0) {
        printf("FAIL %s: %d checks of korvane-timestamps.dll failed\n", machine, failures);
        return 1;
    }
    printf("PASS %s: korvane-timestamps.dll parses, fails, bulk-parses and loads zones as its "
           "header says\n",
           machine);
    return 0;
}

#if defined(_MSC_VER)
/* No C runtime start-up objects in this build: the link names this entry. */
int consumerEntry(void) {
    exit(run());
}
#else
int main(void) {
    return run();
}
#endif
