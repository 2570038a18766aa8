// A local time of a zone to an instant with absl::ParseTime.
#include <absl/time/time.h>

#include <iostream>
#include <string>

int main() {
    absl::TimeZone paris;
    if (!absl::LoadTimeZone("Europe/Paris", &paris)) {
        std::cerr << "no zone Europe/Paris\n";
        return 1;
    }
    absl::Time t;
    std::string error;
    // A skipped or repeated local time is placed without a word.
    if (!absl::ParseTime("%Y-%m-%d %H:%M:%S", "2021-07-14 09:30:00", paris, &t, &error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << absl::ToUnixSeconds(t) << " at " << paris.At(t).offset << " s east\n";
}
