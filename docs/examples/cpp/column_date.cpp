// A column of texts to instants with date::parse, one stream at a time.
#include <date/date.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main() {
    const std::vector<std::string> texts = {"2021-03-07T14:05:09.123+01:00",
                                            "2021-03-07T15:00:00.5-05:00", "not a time"};
    std::istringstream in;
    for (const std::string& text : texts) {
        // The stream is reused, and str() swaps the text but leaves the state bits: without
        // clear(), the failbit or eofbit of one row would make the next extraction fail before it
        // read anything.
        in.clear();
        in.str(text);
        date::sys_time<std::chrono::nanoseconds> t;
        in >> date::parse("%Y-%m-%dT%H:%M:%S%Ez", t);
        if (in.fail()) {
            std::cout << "-\n";
        } else {
            std::cout << t.time_since_epoch().count() << '\n';
        }
    }
}
