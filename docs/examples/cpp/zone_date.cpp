// A local time of a zone to an instant with date::parse and its tz library.
#include <date/date.h>
#include <date/tz.h>

#include <chrono>
#include <iostream>
#include <sstream>

int main() {
    std::istringstream in("2021-07-14 09:30:00");
    date::local_seconds local;
    in >> date::parse("%Y-%m-%d %H:%M:%S", local);
    if (in.fail()) {
        std::cerr << "not a time of the format\n";
        return 1;
    }
    const date::time_zone* paris = date::locate_zone("Europe/Paris"); // throws when unknown
    // Throws for a skipped or repeated local time, unless date::choose says which.
    const date::sys_seconds t = paris->to_sys(local, date::choose::earliest);
    std::cout << t.time_since_epoch().count() << " at " << paris->get_info(t).offset.count()
              << " s east\n";
}
