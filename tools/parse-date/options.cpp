#include "options.h"

#include <cstring>

namespace parse_date {

const char* const usageLine = "usage: parse-date [--json] [--rest=error|ignore] FORMAT [INPUT...]";

const char* const helpText =
    "usage: parse-date [--json] [--rest=error|ignore] FORMAT [INPUT...]\n"
    "\n"
    "Parses each INPUT, or each line of standard input, with the strptime-style\n"
    "FORMAT and prints the record as YYYY-MM-DDTHH:MM:SS, one line per input.\n"
    "\n"
    "  --json          print one JSON object per input: the nine tm_ fields,\n"
    "                  \"consumed\" (bytes taken) and \"rest\" (bytes left over)\n"
    "  --rest=error    input left over after FORMAT is an error (the default)\n"
    "  --rest=ignore   accept input left over after FORMAT\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "  --              end of options\n"
    "\n"
    "Each parse starts from a zeroed record. Lines end at \\n; a \\r before it is\n"
    "dropped too. Failures are reported on standard error and the rest still run.\n"
    "Exit status: 0 all parsed, 1 some input failed, 2 usage error, 3 I/O error.\n"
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
        } else if (std::strcmp(arg, "--rest=error") == 0) {
            result.options.leftoverIsError = true;
        } else if (std::strcmp(arg, "--rest=ignore") == 0) {
            result.options.leftoverIsError = false;
        } else {
            result.command = Command::usageError;
            result.error = std::string("unknown option \"") + arg + "\"";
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
