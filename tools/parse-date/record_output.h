// The ways parse-date prints a parsed record, or a failed one in JSON.
#ifndef PARSE_DATE_RECORD_OUTPUT_H
#define PARSE_DATE_RECORD_OUTPUT_H

#include <cstddef>
#include <ctime>
#include <string>

namespace parse_date {

// Which input a JSON record is about: {"line":N or {"input":N.
struct InputLabel {
    const char* kind; // "line" or "input"
    unsigned long number;
};

// YYYY-MM-DDTHH:MM:SS and a newline: year tm_year + 1900, at least four
// digits with a minus sign when negative; month tm_mon + 1.
void appendIsoLine(std::string& out, const tm& t);

// The seconds since the epoch and a newline.
void appendEpochLine(std::string& out, long long seconds);

// {"line":N,"tm_sec":..,...,"tm_isdst":..,"consumed":N,"rest":"..."} and a
// newline; "rest_hex" instead of "rest" when the bytes are not valid UTF-8,
// and "epoch" last when `epoch` is given.
void appendJsonRecord(std::string& out, InputLabel label, const tm& t, std::size_t consumed,
                      const char* rest, std::size_t restLength, const long long* epoch);

// {"line":N,"error":"..."} and a newline; `error` is printable ASCII.
void appendJsonError(std::string& out, InputLabel label, const std::string& error);

} // namespace parse_date

#endif // PARSE_DATE_RECORD_OUTPUT_H
