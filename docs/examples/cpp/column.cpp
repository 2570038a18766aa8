// A column of texts to instants, in one call.
#include <korvane/timestamps.hpp>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

int main() {
    const std::vector<std::string> texts = {"2021-03-07T14:05:09.123+01:00",
                                            "2021-03-07T15:00:00.5-05:00", "not a time"};
    const auto format = DateParser::CTimestampFormat::compile("%Y-%m-%dT%H:%M:%S.%f%z");
    // One slot for each text, made before the call, so the loop below can print a line for every
    // row.
    std::vector<std::int64_t> instants(texts.size());
    const DateParser::CBulkResult read = format->parseTexts(texts, instants);
    for (const std::int64_t instant : instants) {
        // A slot holding noInstant prints as a dash, which keeps the output lines in step with the
        // texts.
        if (instant == DateParser::noInstant) {
            std::cout << "-\n";
        } else {
            std::cout << instant << '\n';
        }
    }
    // The slots carry no reason for a failure; the count, first position and message come from
    // this result.
    if (!read) {
        std::cout << read.failed() << " failed, the first at " << read.firstFailed() << ": "
                  << read.firstError().message() << '\n';
    }
}
