#include "options.h"

#include <cstring>

#include "escape.h"

namespace parse_date {

#define PARSE_DATE_USAGE                                                                           \
    "usage: parse-date [--json] [--epoch] [--strict] [--rest=error|ignore] [--max-line=BYTES] "    \
    "FORMAT [INPUT...]"

const char* const usageLine = PARSE_DATE_USAGE;

const char* const helpText = PARSE_DATE_USAGE
    "\n"
    "\n"
    "Parses each INPUT, or each line of standard input, with the strptime-style\n"
    "FORMAT and prints the record as YYYY-MM-DDTHH:MM:SS, one line per input.\n"
    "\n"
    "  --json           one JSON object per input, in order: \"line\" (or \"input\")\n"
    "                   and either the nine tm_ fields, \"consumed\" (bytes taken)\n"
    "                   and the bytes left over, or \"error\"; the left-over bytes are\n"
    "                   \"rest\" (text) when they are valid UTF-8, else \"rest_hex\"\n"
    "  --epoch          print seconds since 1970-01-01T00:00:00 UTC instead (with\n"
    "                   --json, add \"epoch\"); proleptic Gregorian, no time zone\n"
    "  --strict         fail dates that do not exist (February 30, February 29 of\n"
    "                   a common year), and a weekday or day of the year that the\n"
    "                   date contradicts when FORMAT gives a year, month and day\n"
    "  --rest=error     input left over after FORMAT is an error (the default)\n"
    "  --rest=ignore    accept input left over after FORMAT\n"
    "  --max-line=BYTES longest line read, default 1M (suffixes K, M, G); a longer\n"
    "                   one is reported and skipped\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "  --               end of options\n"
    "\n"
    "Each parse starts from the record 1900-01-01T00:00:00 (tm_mday 1, all else\n"
    "0), so a FORMAT without a day still prints a real date. Lines end at \\n;\n"
    "a \\r before it is dropped too. Failures are reported on standard error,\n"
    "naming the element of FORMAT that failed, and the rest still run. Bytes\n"
    "outside printable ASCII in messages are shown as \\xNN.\n"
    "Exit status: 0 all parsed, 1 some input failed, 2 usage error (FORMAT too),\n"
    "3 I/O error or out of memory. A closed output pipe ends the run quietly.\n"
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
    "most as many digits as their largest value has. A space in FORMAT matches\n"
    "any white space in the input, including none.\n";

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

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    int i = 1;
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            ++i;
            break;
        }
        if (arg[0] != '-' || arg[1] == '\0') {
            break;
        }
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            result.command = Command::help;
            return result;
        }
        if (std::strcmp(arg, "--version") == 0) {
            result.command = Command::version;
            return result;
        }
        if (std::strcmp(arg, "--json") == 0) {
            result.options.json = true;
        } else if (std::strcmp(arg, "--epoch") == 0) {
            result.options.epoch = true;
        } else if (std::strcmp(arg, "--strict") == 0) {
            result.options.strict = true;
        } else if (std::strcmp(arg, "--rest=error") == 0) {
            result.options.leftoverIsError = true;
        } else if (std::strcmp(arg, "--rest=ignore") == 0) {
            result.options.leftoverIsError = false;
        } else if (startsWith(arg, "--max-line=")) {
            result.options.maxLineLength = parseSize(arg + std::strlen("--max-line="));
            if (result.options.maxLineLength == 0) {
                result.command = Command::usageError;
                result.error = "--max-line takes a positive number of bytes, not " +
                               quotedArgument(arg + std::strlen("--max-line="));
                return result;
            }
        } else {
            result.command = Command::usageError;
            result.error = "unknown option " + quotedArgument(arg);
            return result;
        }
    }
    if (i >= argc) {
        result.command = Command::usageError;
        result.error = "no FORMAT given";
        return result;
    }
    result.options.format = argv[i++];
    for (; i < argc; ++i) {
        result.options.inputs.emplace_back(argv[i]);
    }
    return result;
}

} // namespace parse_date
