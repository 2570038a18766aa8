// A local time of a zone to an instant.
#include <korvane/timestamps.hpp>

#include <iostream>

int main() {
    const auto paris = DateParser::CTimeZone::load("Europe/Paris");
    if (!paris) {
        std::cerr << paris.error().message() << '\n';
        return 1;
    }
    DateParser::CParseOptions options;
    options.zone = &paris.value();
    // A time a clock change skips or repeats fails, unless a rule says which to take.
    options.repeated = DateParser::ELocalTimeRule::earliest;

    const auto format = DateParser::CTimestampFormat::compile("%Y-%m-%d %H:%M:%S");
    const auto t = format->parse("2021-07-14 09:30:00", options);
    if (!t) {
        std::cerr << t.error().message() << '\n';
        return 1;
    }
    std::cout << t->seconds() << " at " << t->offset().count() << " s east\n";
}
