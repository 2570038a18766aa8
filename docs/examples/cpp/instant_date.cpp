// One text to an instant with date::parse.
#include <date/date.h>

#include <chrono>
#include <iostream>
#include <sstream>

// Extracts the time from a string stream, checks the stream's fail state, then prints nanoseconds
// since 1970 UTC.
int main() {
    std::istringstream in("2021-03-07T14:05:09.123+01:00");
    // Nanosecond precision lets %S read the .123; %Ez's +01:00 is subtracted, giving 13:05:09.123
    // UTC.
    date::sys_time<std::chrono::nanoseconds> t;
    in >> date::parse("%Y-%m-%dT%H:%M:%S%Ez", t);
    if (in.fail()) {
        std::cerr << "not a time of the format\n";
        return 1;
    }
    std::cout << t.time_since_epoch().count() << '\n';
}
