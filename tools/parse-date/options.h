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
    bool rewrite = false; // print each line with its timestamp replaced
    bool search = false;  // the timestamp may start anywhere in the line
    bool quiet = false;   // count failures, one summary line at the end
    bool hasYear = false;
    int year = 1900; // --year: for formats that read none
    bool hasOutputFormat = false;
    std::string outputFormat; // --output: through strftime
    std::size_t maxLineLength = std::size_t{1} << 20;
    std::string format;
    std::vector<std::string> files;  // -f, in order; "-" is standard input
    std::vector<std::string> inputs; // no files and no inputs: standard input
};

enum class Command { parse, help, version, usageError };

struct CommandLine {
    Command command = Command::parse;
    Options options;
    std::string error; // what was wrong, for usageError: one line, bytes escaped
};

// Options may come before or after FORMAT, as GNU tools allow; "--" ends
// them, so a format or an input may start with '-'. The first argument that
// is no option is FORMAT, the others are inputs.
CommandLine parseCommandLine(int argc, const char* const* argv);

extern const char* const usageLine;
extern const char* const helpText;

} // namespace parse_date

#endif // PARSE_DATE_OPTIONS_H
