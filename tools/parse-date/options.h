// Command line of parse-date.
#ifndef PARSE_DATE_OPTIONS_H
#define PARSE_DATE_OPTIONS_H

#include <string>
#include <vector>

namespace parse_date {

struct Options {
    bool json = false;
    bool leftoverIsError = true;
    std::string format;
    std::vector<std::string> inputs; // empty: read standard input
};

enum class Command { parse, help, version, usageError };

struct CommandLine {
    Command command = Command::parse;
    Options options;
    std::string error; // what was wrong, for usageError
};

// Options come first; "--" ends them, so a format may start with '-'.
// Everything after the format is an input, whatever it looks like.
CommandLine parseCommandLine(int argc, const char* const* argv);

extern const char* const usageLine;
extern const char* const helpText;

} // namespace parse_date

#endif // PARSE_DATE_OPTIONS_H
