// One text to an instant with absl::ParseTime.
#include <absl/time/time.h>

#include <iostream>
#include <string>

int main() {
    absl::Time t;
    std::string error;
    if (!absl::ParseTime("%Y-%m-%dT%H:%M:%E*S%Ez", "2021-03-07T14:05:09.123+01:00", &t, &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << absl::ToUnixNanos(t) << '\n';
}
