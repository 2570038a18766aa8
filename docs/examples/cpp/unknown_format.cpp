// Timestamps of a format the program does not know: the library finds it.
#include <korvane/timestamps.hpp>

#include <iostream>
#include <string_view>

int main() {
    const std::string_view log = "2021-03-07 14:05:09 INFO worker 3 started\n"
                                 "2021-03-07 14:05:10 WARN queue 12 is slow\n";
    // The formats of the library's table that read the lines' timestamps, most first.
    const auto found = DateParser::detectLines(log);
    if (!found) {
        std::cerr << found.error().message() << '\n';
        return 1;
    }
    const DateParser::CDetectedFormat& best = found->front();
    std::cout << best.format << " (" << best.name << ")\n";

    const auto format = DateParser::CTimestampFormat::compile(best.format);
    std::cout << format->find(log)->seconds() << '\n';
}
