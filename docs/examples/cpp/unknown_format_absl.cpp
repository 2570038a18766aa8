// Timestamps of a format the program does not know, with absl::ParseTime:
// the program tries the formats it can think of, each on the text as wide as
// the format writes it.
#include <absl/strings/string_view.h>
#include <absl/time/time.h>

#include <iostream>
#include <string>

int main() {
    const absl::string_view log = "2021-03-07 14:05:09 INFO worker 3 started\n"
                                  "2021-03-07 14:05:10 WARN queue 12 is slow\n";
    struct Candidate {
        const char* format;
        std::size_t width;
    };
    const Candidate candidates[] = {
        {"%Y-%m-%dT%H:%M:%E*S%Ez", 29}, {"%d/%b/%Y:%H:%M:%S %z", 26}, {"%Y-%m-%d %H:%M:%S", 19}};
    for (const Candidate& c : candidates) {
        absl::Time t;
        std::string error;
        if (absl::ParseTime(c.format, log.substr(0, c.width), &t, &error)) {
            std::cout << c.format << '\n' << absl::ToUnixSeconds(t) << '\n';
            return 0;
        }
    }
    std::cerr << "none of the formats\n";
    return 1;
}
