#include "korvane/date_parser.h"

namespace DateParser {

char* CDateParser::strpTime(const char* buf, const char* fmt, tm* t) {
    return windowsStrptime(buf, fmt, t);
}

CDateParser& CDateParser::operator=(const CDateParser&) {
    return *this;
}

} // namespace DateParser
