// One text to an instant.
#include <korvane/timestamps.hpp>

#include <iostream>

int main() {
    const auto format = DateParser::CTimestampFormat::compile("%Y-%m-%dT%H:%M:%S.%f%z");
    // The +01:00 offset is subtracted: 14:05:09.123 local time is 13:05:09.123 UTC, the instant
    // printed below.
    const auto t = format->parse("2021-03-07T14:05:09.123+01:00");
    if (t) {
        // std::chrono::time_point<system_clock, nanoseconds>: sys_time in C++20
        std::cout << t->timePoint().time_since_epoch().count() << '\n'; // 1615122309123000000
    } else {
        std::cerr << t.error().message() << " (byte " << t.error().offset() << ")\n";
    }
    // The exit status follows the parse, 0 for an instant and 1 for an error.
    return t ? 0 : 1;
}
