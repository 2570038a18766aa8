// The two ways parse-date prints a parsed record.
#ifndef PARSE_DATE_RECORD_OUTPUT_H
#define PARSE_DATE_RECORD_OUTPUT_H

#include <ctime>
#include <string>

namespace parse_date {

// YYYY-MM-DDTHH:MM:SS and a newline: year tm_year + 1900, at least four
// digits with a minus sign when negative; month tm_mon + 1.
void appendIsoLine(std::string& out, const tm& t);

// {"tm_sec":..,...,"tm_isdst":..,"consumed":N,"rest":"..."} and a newline.
void appendJsonLine(std::string& out, const tm& t, std::size_t consumed, const char* rest,
                    std::size_t restLength);

} // namespace parse_date

#endif // PARSE_DATE_RECORD_OUTPUT_H
