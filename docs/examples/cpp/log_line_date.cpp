// A timestamp somewhere in a line of a log with date::parse, which reads from
// where the stream is: the program finds the start first.
#include <date/date.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    const std::string line =
        R"(192.0.2.7 - - [07/Mar/2021:14:05:09 +0100] "GET /index.html HTTP/1.1" 200 512)";
    const std::size_t open = line.find('[');
    if (open == std::string::npos) return 1;
    std::istringstream in(line);
    in.seekg(static_cast<std::streamoff>(open + 1));
    date::sys_seconds t;
    in >> date::parse("%d/%b/%Y:%H:%M:%S %z", t);
    if (in.fail()) {
        std::cerr << "not a time of the format\n";
        return 1;
    }
    std::cout << t.time_since_epoch().count() << " from byte " << open + 1 << " to " << in.tellg()
              << '\n';
}
