// A timestamp somewhere in a line of a log with absl::ParseTime, which reads
// a whole text: the program cuts the timestamp out first.
#include <absl/strings/string_view.h>
#include <absl/time/time.h>

#include <iostream>
#include <string>

int main() {
    const absl::string_view line =
        R"(192.0.2.7 - - [07/Mar/2021:14:05:09 +0100] "GET /index.html HTTP/1.1" 200 512)";
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']', open);
    if (open == absl::string_view::npos || close == absl::string_view::npos) return 1;
    absl::Time t;
    std::string error;
    if (!absl::ParseTime("%d/%b/%Y:%H:%M:%S %z", line.substr(open + 1, close - open - 1), &t,
                         &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << absl::ToUnixSeconds(t) << " from byte " << open + 1 << " to " << close << '\n';
}
