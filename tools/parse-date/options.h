// Command line of parse-date.
#ifndef PARSE_DATE_OPTIONS_H
#define PARSE_DATE_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

namespace parse_date {

struct Options {
    bool json = false;
    // Input left over after FORMAT fails the line: --rest, by default on
    // unless --search (whose timestamps sit inside text).
    bool leftoverIsError = true;
    bool epoch = false;
    bool strict = false;
    bool rewrite = false;      // print each line with its timestamp replaced
    bool search = false;       // the timestamp may start anywhere in the line
    bool quiet = false;        // count failures, one summary line at the end
    bool lineBuffered = false; // each line out at once: --line-buffered, or a terminal
    bool hasYear = false;
    int year = 1900; // --year: for formats that read none
    bool hasOutputFormat = false;
    std::string outputFormat; // --output: through strftime
    std::size_t maxLineLength = std::size_t{1} << 20;
    // FORMAT, or each -F in order: a line takes the first that matches.
    std::vector<std::string> formats;
    std::string zone = "UTC"; // --zone: where local times without %z are
    bool hasZone = false;
    std::string toZone = "UTC"; // --to-zone: where times are printed
    bool hasToZone = false;
    enum class Ambiguous { error, earlier, later } ambiguous = Ambiguous::error;
    bool inPlace = false;     // -i: each file rewritten where it is
    std::string backupSuffix; // -iSUFFIX: the original kept as FILE + SUFFIX
    std::string since;        // --since and --until, as given (ISO 8601)
    std::string until;
    bool window() const { return !since.empty() || !until.empty(); }
    // --merge: the records of all inputs as one stream in time order.
    bool merge = false;
    // -H and --no-filename: "name:" before each line; by default when
    // --merge has several inputs.
    enum class FileNames { byDefault, always, never } fileNames = FileNames::byDefault;
    long long histogramSeconds = 0; // --histogram's INTERVAL; 0 for none
    bool histogram() const { return histogramSeconds != 0; }
    // --follow: files read as they are written, several merged by instant
    // after this hold-back.
    bool follow = false;
    long long followDelayMilliseconds = 1000;
    bool detect = false;             // --detect: print the FORMATs that fit each input
    bool ignoreCase = false;         // --ignore-case: names and AM/PM in any case
    bool autoFormats = false;        // -F auto: each input's FORMATs as --detect finds them
    bool restGiven = false;          // --rest said whether a left-over is an error
    std::vector<std::string> files;  // -f, in order; "-" is standard input
    std::vector<std::string> inputs; // no files and no inputs: standard input
};

enum class Command { parse, help, version, usageError };

struct CommandLine {
    Command command = Command::parse;
    Options options;
    std::string error; // what was wrong, for usageError: one line, bytes escaped
};

// As GNU tools read theirs (getopt_long): options before or after FORMAT,
// "--opt VALUE" and "--opt=VALUE", "-fFILE", unambiguous prefixes of long
// options, and "--" to end them, so that a format or an input may start
// with '-'. The first argument that is no option is FORMAT, the others are
// inputs; with -F, all of them are inputs. Reads getopt's global state, so
// call it once.
CommandLine parseCommandLine(int argc, char* const* argv);

extern const char* const usageLine;
extern const char* const helpText;

} // namespace parse_date

#endif // PARSE_DATE_OPTIONS_H
