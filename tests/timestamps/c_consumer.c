/* The C ABI from a C99 program, on every processor the suite is built for:
 * the structs' layout, 64-bit instants on 32-bit targets and either byte
 * order, and the statuses, as a C compiler sees the header. */
#include <korvane/timestamps.h>

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

/* Shared by every check in the program and read once at the end of main, where it decides the exit
   status. */
static int failures;

/* Counts a failure and returns, so that one run reports every broken check; a caller that cannot
   go on after a failure has to leave by itself. */
static void expect(int holds, const char* what, const char* context) {
    if (!holds) {
        printf("FAILED: %s (%s)\n", what, context);
        ++failures;
    }
}

/* The caller owns the handle and has to free it. A refused pattern is already printed and counted
   here, so callers only test for NULL and return. The error starts unset and is read only after a
   refusal, when the library has filled it in. */
static korvane_ts_format* compile(const char* pattern) {
    korvane_ts_error error;
    korvane_ts_format* format = korvane_ts_format_compile(pattern, strlen(pattern), &error);
    if (format == NULL) {
        printf("FAILED: %s does not compile: %s\n", pattern, error.message);
        ++failures;
    }
    return format;
}

/* One text through one format, in UTC or at a fixed offset. */
typedef struct parse_case {
    /* The members are filled by position in the table below, so a new one has to go at the end or
       be added to every row. */
    const char* format;
    const char* text;
    int32_t zone_seconds_east; /* texts without an offset are local times there */
    int32_t status;
    int64_t nanoseconds; /* checked when status is OK */
    /* The offset in force for the text, from the text itself if it has one and from the zone
       otherwise. */
    int32_t offset;
    int32_t year, month, day, hour, minute, second;
} parse_case;

/* The first row's text says +01:00 while the zone is UTC, and its own offset wins. The third has
   none, so the zone's 19800 applies: 1615125909 - 19800 = 1615106109. Rows that fail hold zeros
   after the status, which are not checked. */
static const parse_case parse_cases[] = {
    {"%Y-%m-%dT%H:%M:%S.%f%z", "2021-03-07T14:05:09.123+01:00", 0, KORVANE_TS_OK,
     INT64_C(1615122309123000000), 3600, 2021, 3, 7, 14, 5, 9},
    {"%Y-%m-%dT%H:%M:%S.%f%z", "1969-12-31T23:59:59.5+00:00", 0, KORVANE_TS_OK,
     INT64_C(-500000000), 0, 1969, 12, 31, 23, 59, 59},
    {"%Y-%m-%d %H:%M:%S", "2021-03-07 14:05:09", 19800, KORVANE_TS_OK,
     INT64_C(1615106109000000000), 19800, 2021, 3, 7, 14, 5, 9},
    {"%Y-%m-%dT%H:%M:%S.%f%z", "2021-02-30T00:00:00.0+00:00", 0, KORVANE_TS_INVALID_TIME, 0, 0,
     0, 0, 0, 0, 0, 0},
    {"%Y-%m-%d", "2021-03-07 and more", 0, KORVANE_TS_TEXT_LEFT, 0, 0, 0, 0, 0, 0, 0, 0},
    {"%Y-%m-%d", "2021/03/07", 0, KORVANE_TS_NO_MATCH, 0, 0, 0, 0, 0, 0, 0, 0},
};

/* The result and the error start unset on purpose: on failure the library has to write the
   instant, the status and the reason itself, or the checks at the end read leftovers. */
static void check_parse(const parse_case* c) {
    korvane_ts_format* format = compile(c->format);
    korvane_ts_zone* zone = korvane_ts_zone_fixed(c->zone_seconds_east, NULL);
    korvane_ts_options options;
    korvane_ts_result result;
    korvane_ts_error error;
    int32_t status;
    if (format == NULL || zone == NULL) {
        expect(0, "format and zone made", c->text);
        korvane_ts_format_free(format);
        return;
    }
    /* Zeroing the whole struct sets the flags, the rules and the reserved words to their defaults;
       only the zone is then filled in, and it must outlive the parse. */
    memset(&options, 0, sizeof options);
    options.zone = zone;
    status = korvane_ts_parse(format, c->text, strlen(c->text), &options, &result, &error);
    expect(status == c->status, "status", c->text);
    if (status == KORVANE_TS_OK) {
        expect(result.nanoseconds == c->nanoseconds, "nanoseconds", c->text);
        expect(result.offset == c->offset, "offset", c->text);
        expect(result.year == c->year && result.month == c->month && result.day == c->day &&
                   result.hour == c->hour && result.minute == c->minute &&
                   result.second == c->second,
               "civil fields", c->text);
        /* The second is the floor, also before the epoch. */
        expect(result.seconds * INT64_C(1000000000) + (int64_t)result.subsecond ==
                   result.nanoseconds,
               "seconds and subsecond", c->text);
    } else {
        expect(result.nanoseconds == INT64_MIN, "no instant", c->text);
        expect(error.status == status, "the error's status", c->text);
        expect(error.message[0] != '\0', "a reason", c->text);
    }
    korvane_ts_zone_free(zone);
    korvane_ts_format_free(format);
}

static void check_bad_format(void) {
    korvane_ts_error error;
    const char pattern[] = "%Y-%";
    /* One less than sizeof, as the array's closing NUL would otherwise count as a byte of the
       format. The lone percent sign that fails is at byte 3. */
    korvane_ts_format* format = korvane_ts_format_compile(pattern, sizeof pattern - 1, &error);
    expect(format == NULL, "an unfinished directive refused", pattern);
    expect(error.status == KORVANE_TS_BAD_FORMAT && error.offset == 3, "where", pattern);
    korvane_ts_format_free(format);
}

static void check_find(void) {
    const char line[] = "level=info at 2021-03-07 14:05:09 done";
    korvane_ts_format* format = compile("%Y-%m-%d %H:%M:%S");
    korvane_ts_result result;
    if (format == NULL) return;
    expect(korvane_ts_find(format, line, sizeof line - 1, NULL, &result, NULL) == KORVANE_TS_OK,
           "found", line);
    /* "level=info at " takes 14 bytes and the time 19, so the end is 33, one past the last byte
       read. */
    expect(result.begin == 14 && result.end == 33, "where", line);
    expect(result.nanoseconds == INT64_C(1615125909000000000), "nanoseconds", line);
    korvane_ts_format_free(format);
}

/* Texts and fixed-size records, the second item of three failing. */
static void check_bulk(void) {
    static const korvane_ts_text texts[] = {
        {"2021-03-07", 10}, {"2021-02-30", 10}, {"1970-01-02", 10}};
    /* Each row is 16 bytes, with zeros after the ten characters of the date; the record size
       passed below is that full width, not the text's length. */
    static const char records[3][16] = {"2021-03-07", "2021-02-30", "1970-01-02"};
    korvane_ts_format* format = compile("%Y-%m-%d");
    int64_t out[3];
    uint8_t status[3];
    korvane_ts_bulk_summary summary;
    int threads;
    if (format == NULL) return;
    /* The same call with one thread and with two: the instants, the statuses and the summary must
       not depend on how the work is shared out. */
    for (threads = 1; threads <= 2; ++threads) {
        const char* context = threads == 1 ? "texts, one thread" : "texts, two threads";
        expect(korvane_ts_parse_texts(format, texts, 3, NULL, out, 3, status, threads, &summary) ==
                   KORVANE_TS_INVALID_TIME,
               "the first failure's status", context);
        /* The bad item in the middle gets INT64_MIN and does not stop the third from being read: 2
           January 1970 is 86400 seconds, or 86400000000000 nanoseconds. */
        expect(out[0] == INT64_C(1615075200000000000) && out[1] == INT64_MIN &&
                   out[2] == INT64_C(86400000000000),
               "instants", context);
        expect(status[0] == KORVANE_TS_OK && status[1] == KORVANE_TS_INVALID_TIME &&
                   status[2] == KORVANE_TS_OK,
               "statuses", context);
        /* Items are counted from 0, so the second of the three is number 1. */
        expect(summary.failed == 1 && summary.first_failed == 1, "summary", context);
    }
    /* The status array and the summary are both optional; without them the failure still shows in
       the return value and in the instants. */
    expect(korvane_ts_parse_records(format, &records[0][0], sizeof records[0], 3, NULL, out, 3,
                                    NULL, 1, NULL) == KORVANE_TS_INVALID_TIME,
           "the first failure's status", "records");
    expect(out[0] == INT64_C(1615075200000000000) && out[1] == INT64_MIN &&
               out[2] == INT64_C(86400000000000),
           "instants", "records");
    /* Three items do not fit in room for two, and the call is refused as a whole. */
    expect(korvane_ts_parse_texts(format, texts, 3, NULL, out, 2, NULL, 1, NULL) ==
               KORVANE_TS_OUTPUT_TOO_SHORT,
           "an output too short", "texts");
    korvane_ts_format_free(format);
}

static void check_zones_and_names(void) {
    korvane_ts_error error;
    korvane_ts_zone* zone = korvane_ts_zone_load("-0800", 5, &error);
    int32_t east = 0;
    /* The order matters: the offset is asked for only once the zone is known to exist, and
       compared only once the call has filled it in. Eight hours west are -28800 seconds, as east
       counts as positive. */
    expect(zone != NULL && korvane_ts_zone_offset_at(zone, 0, &east) == KORVANE_TS_OK &&
               east == -28800,
           "a fixed offset by name", "-0800");
    korvane_ts_zone_free(zone);
    expect(korvane_ts_zone_fixed(86400, &error) == NULL && error.status == KORVANE_TS_BAD_ARGUMENT,
           "a day east refused", "86400");
    /* Names are compared as text, since a C caller gets only a pointer; a number that is no status
       gives a name as well, not NULL. */
    expect(strcmp(korvane_ts_status_name(KORVANE_TS_NO_MATCH), "no match") == 0, "a status name",
           "no match");
    expect(strcmp(korvane_ts_status_name(-1), "unknown status") == 0, "no status", "-1");
    expect(korvane_ts_version() == KORVANE_TS_VERSION_NUMBER, "version", "header and library");
}

int main(void) {
    size_t i;
    /* The number of rows comes from the array's own size, so a case added to the table runs
       without a change here. */
    for (i = 0; i < sizeof parse_cases / sizeof parse_cases[0]; ++i) check_parse(&parse_cases[i]);
    check_bad_format();
    check_find();
    check_bulk();
    check_zones_and_names();
    /* A nonzero exit is what tells the program that started this one that something failed; the
       printed lines are for the reader. */
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    puts("the C API from C99: every check passed");
    return 0;
}
