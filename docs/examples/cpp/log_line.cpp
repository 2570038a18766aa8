// A timestamp somewhere in a line of a log.
#include <korvane/timestamps.hpp>

#include <iostream>
#include <string_view>

int main() {
    const std::string_view line =
        R"(192.0.2.7 - - [07/Mar/2021:14:05:09 +0100] "GET /index.html HTTP/1.1" 200 512)";
    const auto format = DateParser::CTimestampFormat::compile("%d/%b/%Y:%H:%M:%S %z");
    // The first place the format matches, never inside a run of digits or letters.
    const auto t = format->find(line);
    if (!t) {
        std::cerr << t.error().message() << '\n';
        return 1;
    }
    std::cout << t->seconds() << " from byte " << t->matchBegin() << " to " << t->matchEnd()
              << '\n';
}
