// A format checked when the program is compiled (C++20).
#include <korvane/timestamps.hpp>

#include <iostream>

int main() {
    using DateParser::CheckedTimestampFormat;
    const auto format =
        DateParser::CTimestampFormat::compile(CheckedTimestampFormat("%Y-%m-%dT%H:%M:%S.%f%z"));
    // CheckedTimestampFormat("%Y-%m-%dT%H:%M:%E*S%Ez") does not compile:
    // error: call to non-'constexpr' function 'void DateParser::timestamp_format_error::
    //        percent_E_star_S_is_absl_s_write_percent_S_dot_percent_f()'
    std::cout << format->parse("2021-03-07T14:05:09.123+01:00")->nanoseconds() << '\n';
}
