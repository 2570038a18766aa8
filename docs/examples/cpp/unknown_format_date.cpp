// Timestamps of a format the program does not know, with date::parse: the
// program tries the formats it can think of, one stream each.
#include <date/date.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    const std::string log = "2021-03-07 14:05:09 INFO worker 3 started\n"
                            "2021-03-07 14:05:10 WARN queue 12 is slow\n";
    for (const char* format :
         {"%Y-%m-%dT%H:%M:%S%Ez", "%d/%b/%Y:%H:%M:%S %z", "%Y-%m-%d %H:%M:%S"}) {
        std::istringstream in(log);
        date::sys_seconds t;
        in >> date::parse(format, t);
        if (!in.fail()) {
            std::cout << format << '\n' << t.time_since_epoch().count() << '\n';
            return 0;
        }
    }
    std::cerr << "none of the formats\n";
    return 1;
}
