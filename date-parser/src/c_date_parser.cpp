#include "korvane/date_parser.h"

namespace DateParser {

char* CDateParser::strpTime(const char* buf, const char* fmt, tm* t) {
    return windowsStrptime(buf, fmt, t);
}

// The class holds no data, so self-assignment has nothing to protect.
// NOLINTNEXTLINE(cert-oop54-cpp)
CDateParser& CDateParser::operator=(const CDateParser&) {
    return *this;
}

} // namespace DateParser
