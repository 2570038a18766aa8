// Command line of parse-date.
#ifndef PARSE_DATE_OPTIONS_H
#define PARSE_DATE_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

namespace parse_date {

struct Options {
    bool json = false;
    bool leftoverIsError = true;
    bool epoch = false;
    bool strict = false;
    std::size_t maxLineLength = std::size_t{1} << 20;
    std::string format;
    std::vector<std::string> inputs; // empty: read standard input
};

enum class Command { parse, help, version, usageError };

struct CommandLine {
    Command command = Command::parse;
    Options options;
    std::string error; // what was wrong, for usageError: one line, bytes escaped
};

// Options come first; "--" ends them, so a format may start with '-'.
// Everything after the format is an input, whatever it looks like.
CommandLine parseCommandLine(int argc, const char* const* argv);

extern const char* const usageLine;
extern const char* const helpText;

} // namespace parse_date

#endif // PARSE_DATE_OPTIONS_H
