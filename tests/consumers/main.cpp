// A user's program: includes the installed header and links the installed
// library, nothing else.
#include <korvane/date_parser.h>

#include <cstdio>

int main() {
    tm t{};
    const char input[] = "2021-03-07 14:05:09";
    const char* end = DateParser::windowsStrptime(input, "%Y-%m-%d %H:%M:%S", &t);
    if (end == nullptr || *end != '\0' || t.tm_year != 121 || t.tm_mon != 2 || t.tm_mday != 7 ||
        t.tm_hour != 14 || t.tm_min != 5 || t.tm_sec != 9) {
        std::puts("unexpected parse result");
        return 1;
    }
    std::puts("parsed");
    return 0;
}
