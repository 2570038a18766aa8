#include "options.h"

#include <cstring>
#include <utility>

#include "escape.h"

namespace parse_date {

#define PARSE_DATE_USAGE "usage: parse-date [OPTION...] FORMAT [INPUT...]"

const char* const usageLine = PARSE_DATE_USAGE;

const char* const helpText = PARSE_DATE_USAGE
    "\n"
    "\n"
    "Parses each INPUT, or each line of the -f files or of standard input, with\n"
    "the strptime-style FORMAT and prints the record as YYYY-MM-DDTHH:MM:SS, one\n"
    "line per input. Options may come before or after FORMAT.\n"
    "\n"
    "  -f, --file=FILE  read the lines of FILE (\"-\" is standard input); repeat\n"
    "                   for more files, read in order; messages say FILE:LINE\n"
    "  --json           one JSON object per input, in order: \"line\" (or \"input\";\n"
    "                   \"file\" too with -f) and either the nine tm_ fields (null\n"
    "                   for a field nothing set), \"consumed\" (bytes taken) and\n"
    "                   the bytes left over, or \"error\"; the left-over bytes are\n"
    "                   \"rest\" (text) when they are valid UTF-8, else \"rest_hex\"\n"
    "  --epoch          print seconds since 1970-01-01T00:00:00 UTC instead (with\n"
    "                   --json, add \"epoch\"); proleptic Gregorian, no time zone\n"
    "  --output=OUT     print the record through strftime's OUT instead, after\n"
    "                   normalising it (February 30 is March 2 or 1)\n"
    "  --strict         fail dates that do not exist (February 30, February 29 of\n"
    "                   a common year, day 366 of a common year), second 61 and\n"
    "                   second 60 but at 23:59, and a weekday or day of the year\n"
    "                   that the date contradicts when FORMAT gives a year, month\n"
    "                   and day\n"
    "  --year=YYYY      the year when FORMAT reads none (syslog's %b %e %H:%M:%S)\n"
    "  --search         the timestamp may start anywhere in the line: the first\n"
    "                   offset where FORMAT matches wins\n"
    "  --rewrite        print every line with the matched timestamp replaced by\n"
    "                   its normalised form and the rest kept byte for byte; lines\n"
    "                   that do not match (or fail --strict) pass through unchanged\n"
    "  --rest=error     input left over after FORMAT is an error (the default)\n"
    "  --rest=ignore    accept input left over after FORMAT\n"
    "  -q, --quiet      count failures instead of reporting each; at the end, one\n"
    "                   line gives the counts when anything failed or passed through\n"
    "  --max-line=BYTES longest line read, default 1M (suffixes K, M, G); a longer\n"
    "                   one is reported and skipped (passed through by --rewrite)\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "  --               end of options\n"
    "\n"
    "Each parse starts from the record 1900-01-01T00:00:00 (tm_mday 1, all else\n"
    "0), so a FORMAT without a day still prints a real date; a day of the year\n"
    "(%j) without a month and day gives the date. Lines end at \\n; a \\r before\n"
    "it is dropped too. A UTF-8 byte-order mark that starts a stream is skipped.\n"
    "Failures are reported on standard error, naming the element of FORMAT that\n"
    "failed, and the rest still run. Bytes outside printable ASCII in messages\n"
    "are shown as \\xNN. No time zones or fractional seconds: with --rest=ignore\n"
    "they are left over and dropped.\n"
    "Exit status: 0 all parsed, 1 some input failed, 2 usage error (FORMAT too),\n"
    "3 I/O error or out of memory. A closed output or error pipe ends the run\n"
    "quietly.\n"
    "\n"
    "Directives (E and O modifiers only where listed):\n"
    "  %Y  year, 0-9999 (%EY)          %y  year 00-99: 69-99 -> 19xx, 00-68 -> 20xx\n"
    "  %C  century 0-99 (%EC)          %m  month 1-12 (%Om)\n"
    "  %d  day 1-31 (%Od; %e same)     %j  day of year 1-366\n"
    "  %H  hour 0-23 (%OH; %k same)    %I  hour 1-12 (%OI; %l same)\n"
    "  %M  minute 0-59 (%OM)           %S  second 0-61 (%OS)\n"
    "  %p  AM or PM, must end input    %w  weekday 0-6, Sunday 0 (%Ow)\n"
    "  %a  weekday name (%A same)      %b  month name (%B, %h same)\n"
    "  %U  week 0-53, ignored (%W)     %n  white space, any amount (%t same)\n"
    "  %D  %m/%d/%y (%x, %Ex same)     %T  %H:%M:%S (%X, %EX same)\n"
    "  %R  %H:%M                       %r  %I:%M:%S %p\n"
    "  %c  %x %X (%Ec)                 %%  a literal %\n"
    "Names are English and case-sensitive, full or three-letter. Numbers take at\n"
    "most as many digits as their largest value has, and no sign or leading\n"
    "blank (%e, %k and %l neither). %p must be the whole rest of the input. %U\n"
    "and %W are read and dropped. A space in FORMAT matches any white space in\n"
    "the input, including none.\n";

#undef PARSE_DATE_USAGE

namespace {

std::string quotedArgument(const char* arg) {
    std::string out;
    appendQuoted(out, arg, std::strlen(arg), 64);
    return out;
}

// Digits with an optional binary suffix K, M or G; 0 when malformed, zero
// or too large for a size.
std::size_t parseSize(const char* text) {
    std::size_t value = 0;
    const char* c = text;
    const std::size_t limit = static_cast<std::size_t>(-1) / 1024 / 1024 / 1024 / 10;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (value > limit) return 0;
        value = value * 10 + static_cast<std::size_t>(*c - '0');
    }
    if (c == text) return 0;
    std::size_t unit = 1;
    if (*c == 'K') unit = std::size_t{1} << 10;
    if (*c == 'M') unit = std::size_t{1} << 20;
    if (*c == 'G') unit = std::size_t{1} << 30;
    if (unit != 1) ++c;
    if (*c != '\0') return 0;
    return value * unit;
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

namespace {

CommandLine usageError(std::string why) {
    CommandLine result;
    result.command = Command::usageError;
    result.error = std::move(why);
    return result;
}

// 0-9999, the years a record prints as four digits.
bool parseYear(const char* text, int& year) {
    int value = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && c - text < 4; ++c) {
        value = value * 10 + (*c - '0');
    }
    if (c == text || *c != '\0') return false;
    year = value;
    return true;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    Options& options = result.options;
    bool haveFormat = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            if (!haveFormat) {
                options.format = arg;
                haveFormat = true;
            } else {
                options.inputs.emplace_back(arg);
            }
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            result.command = Command::help;
            return result;
        } else if (std::strcmp(arg, "--version") == 0) {
            result.command = Command::version;
            return result;
        } else if (std::strcmp(arg, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(arg, "--epoch") == 0) {
            options.epoch = true;
        } else if (std::strcmp(arg, "--strict") == 0) {
            options.strict = true;
        } else if (std::strcmp(arg, "--rewrite") == 0) {
            options.rewrite = true;
        } else if (std::strcmp(arg, "--search") == 0) {
            options.search = true;
        } else if (std::strcmp(arg, "--quiet") == 0 || std::strcmp(arg, "-q") == 0) {
            options.quiet = true;
        } else if (std::strcmp(arg, "--rest=error") == 0) {
            options.leftoverIsError = true;
        } else if (std::strcmp(arg, "--rest=ignore") == 0) {
            options.leftoverIsError = false;
        } else if (std::strcmp(arg, "-f") == 0 || std::strcmp(arg, "--file") == 0) {
            if (i + 1 >= argc) return usageError(std::string(arg) + " needs a FILE");
            options.files.emplace_back(argv[++i]);
        } else if (startsWith(arg, "--file=")) {
            options.files.emplace_back(arg + std::strlen("--file="));
        } else if (startsWith(arg, "--year=")) {
            options.hasYear = parseYear(arg + std::strlen("--year="), options.year);
            if (!options.hasYear) {
                return usageError("--year takes a year 0-9999, not " +
                                  quotedArgument(arg + std::strlen("--year=")));
            }
        } else if (startsWith(arg, "--output=")) {
            options.hasOutputFormat = true;
            options.outputFormat = arg + std::strlen("--output=");
        } else if (startsWith(arg, "--max-line=")) {
            options.maxLineLength = parseSize(arg + std::strlen("--max-line="));
            if (options.maxLineLength == 0) {
                return usageError("--max-line takes a positive number of bytes, not " +
                                  quotedArgument(arg + std::strlen("--max-line=")));
            }
        } else {
            return usageError("unknown option " + quotedArgument(arg));
        }
    }
    if (!haveFormat) return usageError("no FORMAT given");
    if (!options.files.empty() && !options.inputs.empty()) {
        return usageError("give INPUT arguments or -f FILE, not both");
    }
    if (options.rewrite && options.json) {
        return usageError("--rewrite prints lines, not --json records");
    }
    if (options.epoch && options.hasOutputFormat) {
        return usageError("--epoch and --output both choose the output; give one");
    }
    return result;
}

} // namespace parse_date
