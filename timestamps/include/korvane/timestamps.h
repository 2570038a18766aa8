/* korvane-timestamps: text to instants, for C and every language with a C
 * foreign-function interface. The format language is korvane-module-date's
 * with the added directives %z %Z %f %s %Q %@ %F %G %V %u; instants are int64
 * nanoseconds since 1970-01-01T00:00:00Z; zones come from the tz database.
 *
 * The boundary is plain C: opaque handles made and freed here, every text a
 * pointer and a length (no NUL needed, nothing read past the length), results
 * in structs the caller owns. No function throws, keeps a pointer to what the
 * caller passed, or changes process-wide state (TZ, the locale). A compiled
 * format and a zone are immutable: any number of threads may use one at
 * once, each with its own result. Once a format is compiled, parsing
 * allocates nothing, except a per-thread copy of a text longer than
 * KORVANE_TS_SHORT_TEXT bytes.
 *
 *     korvane_ts_format* format =
 *         korvane_ts_format_compile("%Y-%m-%dT%H:%M:%S.%f%z", 22, NULL);
 *     korvane_ts_result r;
 *     if (korvane_ts_parse(format, text, length, NULL, &r, NULL) == KORVANE_TS_OK)
 *         use(r.nanoseconds);
 *     korvane_ts_format_free(format);
 */
#ifndef KORVANE_TIMESTAMPS_H
#define KORVANE_TIMESTAMPS_H

#include <stddef.h>
#include <stdint.h>

/* The library's version; korvane_ts_version() gives the one loaded. */
#define KORVANE_TS_VERSION_MAJOR 0
#define KORVANE_TS_VERSION_MINOR 1
#define KORVANE_TS_VERSION_PATCH 0
#define KORVANE_TS_VERSION_NUMBER                                                                  \
    (KORVANE_TS_VERSION_MAJOR * 10000 + KORVANE_TS_VERSION_MINOR * 100 + KORVANE_TS_VERSION_PATCH)

/* KORVANE_TS_API marks the exported functions. The library's own build
 * defines KORVANE_TS_BUILDING; the CMake and pkg-config packages of the
 * static library define KORVANE_TS_STATIC for its users. */
#if defined(KORVANE_TS_STATIC)
#define KORVANE_TS_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(KORVANE_TS_BUILDING)
#define KORVANE_TS_API __declspec(dllexport)
#else
#define KORVANE_TS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KORVANE_TS_API __attribute__((visibility("default")))
#else
#define KORVANE_TS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call gives back. Every failure names its reason in a
 * korvane_ts_error when the caller passes one. */
enum {
    KORVANE_TS_OK = 0,
    KORVANE_TS_NO_MATCH = 1,         /* the text does not fit the format */
    KORVANE_TS_TEXT_LEFT = 2,        /* it fits, and text follows (a whole parse) */
    KORVANE_TS_INVALID_TIME = 3,     /* it fits, and names no time: 30 February */
    KORVANE_TS_OUT_OF_RANGE = 4,     /* an instant int64 nanoseconds cannot hold */
    KORVANE_TS_SKIPPED_TIME = 5,     /* a local time a clock change skipped */
    KORVANE_TS_REPEATED_TIME = 6,    /* a local time a clock change repeated */
    KORVANE_TS_NOT_A_TIME = 7,       /* the rule KORVANE_TS_RULE_NOT_A_TIME applied */
    KORVANE_TS_BAD_FORMAT = 8,       /* the format cannot run */
    KORVANE_TS_BAD_ARGUMENT = 9,     /* a null pointer, or a value out of range */
    KORVANE_TS_UNKNOWN_ZONE = 10,    /* no such zone */
    KORVANE_TS_NO_MEMORY = 11,
    KORVANE_TS_OUTPUT_TOO_SHORT = 12, /* an output array shorter than the input */
    KORVANE_TS_NOT_DETECTED = 13     /* no format of the table reads the sample */
};

/* The status's name ("no match"), a static string; "unknown status" for a
 * number that is none. */
KORVANE_TS_API const char* korvane_ts_status_name(int32_t status);

/* The version of the library loaded, as KORVANE_TS_VERSION_NUMBER. */
KORVANE_TS_API uint32_t korvane_ts_version(void);

/* Why a call failed: the status, the byte where it happened (of the text,
 * or of the format for KORVANE_TS_BAD_FORMAT), and a sentence saying why,
 * NUL-terminated and cut at the buffer's end. */
typedef struct korvane_ts_error {
    int32_t status;
    uint32_t reserved;
    uint64_t offset;
    char message[240];
} korvane_ts_error;

/* ---- Formats ---------------------------------------------------------- */

typedef struct korvane_ts_format korvane_ts_format;

/* Texts up to this many bytes are read from a copy on the stack; longer
 * ones from a copy each thread keeps. */
#define KORVANE_TS_SHORT_TEXT 256

/* The longest format taken, in bytes. */
#define KORVANE_TS_MAX_FORMAT 4096

/* Checks and compiles `format` (`length` bytes): null when it cannot run,
 * with the directive, its byte and the reason in `error` (may be null). */
KORVANE_TS_API korvane_ts_format* korvane_ts_format_compile(const char* format, size_t length,
                                                            korvane_ts_error* error);
/* Null is ignored. */
KORVANE_TS_API void korvane_ts_format_free(korvane_ts_format* format);

/* 1 when every text the format reads names an instant on its own (%z, %Z,
 * %s, %Q or %@), 0 when its texts are local times. */
KORVANE_TS_API int32_t korvane_ts_format_is_aware(const korvane_ts_format* format);

/* ---- Zones ------------------------------------------------------------ */

typedef struct korvane_ts_zone korvane_ts_zone;

/* "UTC", a fixed offset as %z writes it ("+05:30", "-0800"), or a name of
 * the system's tz database ("Europe/Paris"); null with the reason in
 * `error` otherwise. A name that would leave the database's folder is
 * refused. */
KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_load(const char* name, size_t length,
                                                     korvane_ts_error* error);
/* The same from the compiled tz files under `folder` (a copy of
 * /usr/share/zoneinfo, say). */
KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_load_from(const char* folder, size_t folder_length,
                                                          const char* name, size_t length,
                                                          korvane_ts_error* error);
/* A zone `seconds_east` of UTC all year, -86399 to 86399. */
KORVANE_TS_API korvane_ts_zone* korvane_ts_zone_fixed(int32_t seconds_east,
                                                      korvane_ts_error* error);
/* Null is ignored. */
KORVANE_TS_API void korvane_ts_zone_free(korvane_ts_zone* zone);

/* 1 when this build reads the tz database; without it zones are UTC and
 * fixed offsets. */
KORVANE_TS_API int32_t korvane_ts_has_tz_database(void);

/* The offset (seconds east of UTC) in force at `unix_seconds`. */
KORVANE_TS_API int32_t korvane_ts_zone_offset_at(const korvane_ts_zone* zone, int64_t unix_seconds,
                                                 int32_t* seconds_east);

/* ---- Parsing ---------------------------------------------------------- */

/* What to do with a local time that a clock change skips or repeats. */
enum {
    KORVANE_TS_RULE_RAISE = 0,          /* fail with KORVANE_TS_SKIPPED_TIME or _REPEATED_TIME */
    KORVANE_TS_RULE_EARLIEST = 1,       /* the earlier of the instants it may mean */
    KORVANE_TS_RULE_LATEST = 2,         /* the later one */
    KORVANE_TS_RULE_NOT_A_TIME = 3,     /* no instant: KORVANE_TS_NOT_A_TIME */
    KORVANE_TS_RULE_SHIFT_FORWARD = 4,  /* skipped only: the instant of the change */
    KORVANE_TS_RULE_SHIFT_BACKWARD = 5  /* skipped only: the nanosecond before it */
};

/* Flags of korvane_ts_options. */
enum {
    KORVANE_TS_PREFIX = 1,  /* text may follow the match: `end` says where it stopped */
    KORVANE_TS_ANY_CASE = 2 /* names, AM/PM and the format's letters in any case */
};

/* How texts are read; a null options pointer means all zero: texts without
 * an offset are UTC, a text must end where the format does, case counts. */
typedef struct korvane_ts_options {
    const korvane_ts_zone* zone; /* texts without an offset are local times there */
    int32_t repeated;            /* KORVANE_TS_RULE_*, for a repeated local time */
    int32_t skipped;             /* and for a skipped one */
    uint32_t flags;              /* KORVANE_TS_PREFIX, KORVANE_TS_ANY_CASE */
    uint32_t reserved[5];        /* zero */
} korvane_ts_options;

/* One text read. The civil fields are the text's own (before any zone);
 * missing fields start at 1900-01-01 00:00:00. */
typedef struct korvane_ts_result {
    int64_t nanoseconds; /* since the epoch; INT64_MIN when there is none */
    int64_t seconds;     /* the instant's second (floor), also past int64 nanoseconds */
    uint32_t subsecond;  /* nanoseconds into that second */
    int32_t offset;      /* seconds east of UTC the instant was placed with */
    int32_t has_offset;  /* 1: the text gave the offset (%z, %Z); 0: a zone or UTC did */
    int32_t year;        /* as read, 0-9999 */
    int32_t month;       /* 1-12 */
    int32_t day;         /* 1-31 */
    int32_t hour;        /* 0-23 */
    int32_t minute;      /* 0-59 */
    int32_t second;      /* 0-60 */
    int32_t weekday;     /* 0-6, Sunday 0 */
    int32_t yearday;     /* 1-366 */
    uint32_t fraction;   /* %f's digits' value: "050" is 50 */
    int32_t fraction_digits; /* 0 when none was read */
    uint64_t begin;      /* where the match starts in the text */
    uint64_t end;        /* where reading stopped */
    uint64_t zone_name_begin;  /* the word %Z read, within the text... */
    uint64_t zone_name_length; /* ...0 when none */
} korvane_ts_result;

/* Reads `text` (`length` bytes) from its start. KORVANE_TS_OK with
 * `result` filled; otherwise the status, the reason in `error` (may be
 * null), and `result` holding what was read (nanoseconds INT64_MIN). */
KORVANE_TS_API int32_t korvane_ts_parse(const korvane_ts_format* format, const char* text,
                                        size_t length, const korvane_ts_options* options,
                                        korvane_ts_result* result, korvane_ts_error* error);

/* Finds the first timestamp of the format inside `line`: a match never
 * starts or ends inside a run of digits or of letters, and text may follow
 * it. `result->begin` and `end` give where it is. */
KORVANE_TS_API int32_t korvane_ts_find(const korvane_ts_format* format, const char* line,
                                       size_t length, const korvane_ts_options* options,
                                       korvane_ts_result* result, korvane_ts_error* error);

/* ---- Bulk ------------------------------------------------------------- */

typedef struct korvane_ts_text {
    const char* data;
    size_t length;
} korvane_ts_text;

/* What a bulk call saw: how many items failed, the first of them and why. */
typedef struct korvane_ts_bulk_summary {
    uint64_t failed;
    uint64_t first_failed; /* its index; meaningless when none failed */
    korvane_ts_error first_error;
} korvane_ts_bulk_summary;

/* Each of `count` texts into out[i] (INT64_MIN for an item that failed),
 * with its status in status[i] when `status` is not null. `out_count`
 * (and the status array) must hold `count` items. `threads` 0 or 1: this
 * thread alone; more: up to that many. Returns KORVANE_TS_OK when every
 * item was read, the first failure's status otherwise (the whole array is
 * still filled). `summary` may be null. */
KORVANE_TS_API int32_t korvane_ts_parse_texts(const korvane_ts_format* format,
                                              const korvane_ts_text* texts, size_t count,
                                              const korvane_ts_options* options, int64_t* out,
                                              size_t out_count, uint8_t* status, int32_t threads,
                                              korvane_ts_bulk_summary* summary);

/* The same over `count` records of `record_size` bytes each, back to back
 * from `records`; a record's text ends at its first NUL or at its end. */
KORVANE_TS_API int32_t korvane_ts_parse_records(const korvane_ts_format* format,
                                                const char* records, size_t record_size,
                                                size_t count, const korvane_ts_options* options,
                                                int64_t* out, size_t out_count, uint8_t* status,
                                                int32_t threads, korvane_ts_bulk_summary* summary);

/* ---- Detection -------------------------------------------------------- */

/* A format found, one of the library's table of timestamp shapes (a static
 * string), and how many sampled lines or values it reads that no format
 * before it reads. */
typedef struct korvane_ts_detected {
    const char* format;
    const char* name;        /* what writes it */
    uint64_t count;
    uint32_t at_line_start;  /* lines: 1 when every timestamp it found starts its line */
    uint32_t reserved;
} korvane_ts_detected;

/* Flags of the detection calls: which of two formats that differ only in
 * the places of the day and the month to take when no value tells (no day
 * over 12). Without either, such a sample is refused. */
enum {
    KORVANE_TS_DAY_FIRST = 1,
    KORVANE_TS_MONTH_FIRST = 2
};

/* The formats that find the timestamps in the lines of `text` (LF or CRLF,
 * up to 1,000 lines; a timestamp anywhere in a line), most first, into
 * `found` (room for `capacity`), their number in `*count`. Fails with
 * KORVANE_TS_NOT_DETECTED when none finds any, or when the lines cannot
 * tell day-first from month-first and no flag says. A `found` too short
 * for every format gives the first `capacity` of them and
 * KORVANE_TS_OUTPUT_TOO_SHORT, with `*count` the number there are. */
KORVANE_TS_API int32_t korvane_ts_detect_lines(const char* text, size_t length, uint32_t flags,
                                               korvane_ts_detected* found, size_t capacity,
                                               size_t* count, korvane_ts_error* error);

/* The same for whole values (a column of texts, each a timestamp alone), by
 * the rule of the Python module's format=None: the format that reads the
 * most of up to 1,000 values spread over the column wins; a second one only
 * for the values the first does not read. Fails with KORVANE_TS_NOT_DETECTED
 * when none reads any value, or when two read as many and give one value
 * different instants (a day-first format and its month-first twin, where
 * no flag says). Missing values ("", "NaT", "nan" and their cases as
 * pandas writes them) are passed over. */
KORVANE_TS_API int32_t korvane_ts_detect_values(const korvane_ts_text* values, size_t count,
                                                uint32_t flags, korvane_ts_detected* found,
                                                size_t capacity, size_t* found_count,
                                                korvane_ts_error* error);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KORVANE_TIMESTAMPS_H */
