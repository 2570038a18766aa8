// The ways parse-date prints a parsed record, or a failed one in JSON.
#ifndef PARSE_DATE_RECORD_OUTPUT_H
#define PARSE_DATE_RECORD_OUTPUT_H

#include <cstddef>
#include <ctime>
#include <string>

#include "timestamp_layer.h"

namespace parse_date {

// Which input a record or message is about: a line of a file or of standard
// input, or an INPUT argument.
struct InputLabel {
    const std::string* file; // as given to -f; null for INPUT arguments and no -f
    const char* kind;        // "line" or "input"; null for a whole stream
    unsigned long number;
};

// "b.log:3", "line 3" or "input 3", for a message.
void appendMessageLabel(std::string& out, InputLabel label);

// YYYY-MM-DDTHH:MM:SS: year tm_year + 1900, at least four digits with a
// minus sign when negative; month tm_mon + 1.
void appendIso(std::string& out, const tm& t);

// ".ddd": the fraction's digits as read; nothing when there are none.
void appendFraction(std::string& out, const Instant& instant);

// "Z" for UTC, else "+hh:mm" or "-hh:mm" (":ss" too when the offset has
// seconds, as old local mean times do).
void appendOffset(std::string& out, int seconds, bool utc);

// The seconds since the epoch, and ".ddd" when a fraction was read: the
// instant's value, so -0.5 for half a second before the epoch.
void appendEpoch(std::string& out, const Instant& instant);

// Whole seconds since the epoch and a newline, as appendEpoch writes them;
// writeSecondsLine puts them at `at` (room for 22 bytes) and says where they end.
void appendSecondsLine(std::string& out, long long seconds);
char* writeSecondsLine(char* at, long long seconds);

// What --output's %s, %z, %Z and %f print, which strftime would take from
// the process's TZ or does not have.
struct OutputExtras {
    const Instant& instant;
    int offset;
    const std::string& abbreviation;
};

// The C library's strftime of `format` on `t`, after %s, %z, %Z and %f are
// put in (into `ready`, kept from call to call); nothing when that makes no
// bytes or more than a mebibyte.
// The first directive of an --output FORMAT that this build's strftime
// writes nothing for, or empty. Windows' C runtime has C89's strftime,
// which prints an empty text for a flag, a width, E or O or a later
// directive: such a FORMAT, where the tool does not write it itself, would
// print empty lines.
std::string directiveStrftimeLacks(const std::string& format);

void appendStrftime(std::string& out, const std::string& format, const tm& t,
                    const OutputExtras& extras, std::string& ready);

struct JsonRecord {
    const tm& t;
    FormatFields stored;       // the fields that were set; the others are null
    const std::size_t* offset; // where the match starts, for --search
    std::size_t consumed;
    const char* rest;
    std::size_t restLength;
    const Instant& instant;
    const int* offsetSeconds;  // the offset applied, by %z or --zone
    const std::size_t* format; // which FORMAT matched (1 for the first), when there are several
};

// {"line":N,"tm_sec":..,...,"tm_isdst":null,"consumed":N,"rest":"...",
// "epoch":N} and a newline: a "file" first when there is one; a field nothing
// set is null (tm_isdst always); "offset" before "consumed" when given;
// "rest_hex" instead of "rest" when the bytes are not valid UTF-8; then
// "offset_seconds", "fraction" (the digits, as a string) and "format" when
// there is one.
void appendJsonRecord(std::string& out, InputLabel label, const JsonRecord& record);

// {"line":N,"error":"..."} and a newline, with "file" (or "file_hex" for a
// name that is not UTF-8) first under -f; for a file that could not be
// opened or read, the file alone. `error` is printable ASCII.
void appendJsonError(std::string& out, InputLabel label, const std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_RECORD_OUTPUT_H
