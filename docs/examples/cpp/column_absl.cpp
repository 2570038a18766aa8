// A column of texts to instants with absl::ParseTime, one at a time.
#include <absl/time/time.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

int main() {
    const std::vector<std::string> texts = {"2021-03-07T14:05:09.123+01:00",
                                            "2021-03-07T15:00:00.5-05:00", "not a time"};
    for (const std::string& text : texts) {
        absl::Time t;
        std::string error;
        if (absl::ParseTime("%Y-%m-%dT%H:%M:%E*S%Ez", text, &t, &error)) {
            std::cout << absl::ToUnixNanos(t) << '\n';
        } else {
            std::cout << "-\n";
        }
    }
}
