#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "escape.h"

namespace parse_date {
namespace {

// Codes of the options that have no short name.
enum LongOnly : int {
    optJson = 256,
    optEpoch,
    optOutput,
    optStrict,
    optYear,
    optSearch,
    optRewrite,
    optRest,
    optMaxLine,
    optLineBuffered,
    optVersion,
    optZone,
    optToZone,
    optAmbiguous,
    optSince,
    optUntil,
};

// Kept in the order --help lists them; what a value-taking option's value is
// called in a message.
struct OptionInfo {
    option getopt;
    const char* valueName;
};

constexpr OptionInfo optionTable[] = {
    {{"file", required_argument, nullptr, 'f'}, "a FILE"},
    {{"format", required_argument, nullptr, 'F'}, "a FORMAT"},
    {{"json", no_argument, nullptr, optJson}, nullptr},
    {{"epoch", no_argument, nullptr, optEpoch}, nullptr},
    {{"output", required_argument, nullptr, optOutput}, "an OUT format"},
    {{"strict", no_argument, nullptr, optStrict}, nullptr},
    {{"year", required_argument, nullptr, optYear}, "a year 0-9999"},
    {{"search", no_argument, nullptr, optSearch}, nullptr},
    {{"rewrite", no_argument, nullptr, optRewrite}, nullptr},
    {{"rest", required_argument, nullptr, optRest}, "error or ignore"},
    {{"quiet", no_argument, nullptr, 'q'}, nullptr},
    {{"max-line", required_argument, nullptr, optMaxLine}, "a number of BYTES"},
    {{"zone", required_argument, nullptr, optZone}, "a zone NAME"},
    {{"to-zone", required_argument, nullptr, optToZone}, "a zone NAME"},
    {{"ambiguous", required_argument, nullptr, optAmbiguous}, "earlier, later or error"},
    {{"in-place", optional_argument, nullptr, 'i'}, nullptr},
    {{"since", required_argument, nullptr, optSince}, "a TIME in ISO 8601"},
    {{"until", required_argument, nullptr, optUntil}, "a TIME in ISO 8601"},
    {{"line-buffered", no_argument, nullptr, optLineBuffered}, nullptr},
    {{"help", no_argument, nullptr, 'h'}, nullptr},
    {{"version", no_argument, nullptr, optVersion}, nullptr},
};
constexpr std::size_t optionCount = sizeof optionTable / sizeof optionTable[0];

// A leading '-' hands over FORMAT and the inputs in order, whatever
// POSIXLY_CORRECT says; a leading ':' reports a missing value apart.
constexpr const char* shortOptions = "-:f:F:hi::q";

std::string quotedArgument(const char* arg) {
    std::string out;
    appendQuoted(out, arg, std::strlen(arg), 64);
    return out;
}

CommandLine usageError(std::string why) {
    CommandLine result;
    result.command = Command::usageError;
    result.error = std::move(why);
    return result;
}

// "--name", or "-c" for a short code.
std::string optionName(int code) {
    for (const OptionInfo& info : optionTable) {
        if (info.getopt.val == code) return std::string("--") + info.getopt.name;
    }
    return std::string("-") + static_cast<char>(code);
}

const OptionInfo* infoOf(int code) {
    for (const OptionInfo& info : optionTable) {
        if (info.getopt.val == code) return &info;
    }
    return nullptr;
}

// What was wrong with `arg`, a long option getopt refused: no such option,
// a prefix of several, or a value given to one that takes none.
std::string badLongOption(const char* arg) {
    const char* name = arg + 2;
    const char* equals = std::strchr(name, '=');
    const std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    std::string matches;
    std::size_t count = 0;
    const option* match = nullptr;
    for (const OptionInfo& info : optionTable) {
        const option& o = info.getopt;
        if (std::strncmp(o.name, name, length) != 0) continue;
        if (o.name[length] == '\0') { // an exact name wins over longer ones
            count = 1;
            match = &o;
            break;
        }
        matches += (count++ == 0 ? "--" : ", --");
        matches += o.name;
        match = &o;
    }
    if (count > 1) return "ambiguous option " + quotedArgument(arg) + " (" + matches + ")";
    if (count == 1 && equals != nullptr && match->has_arg == no_argument) {
        return std::string("--") + match->name + " takes no value";
    }
    return "unknown option " + quotedArgument(arg);
}

// Digits with an optional binary suffix K, M or G (either case); 0 when
// malformed, zero or too large for a size.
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
    switch (*c) {
    case 'K':
    case 'k':
        unit = std::size_t{1} << 10;
        break;
    case 'M':
    case 'm':
        unit = std::size_t{1} << 20;
        break;
    case 'G':
    case 'g':
        unit = std::size_t{1} << 30;
        break;
    default:
        break;
    }
    if (unit != 1) ++c;
    if (*c != '\0') return 0;
    return value * unit;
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

std::string badValue(int code, const char* value) {
    return optionName(code) + " takes " + infoOf(code)->valueName + ", not " +
           quotedArgument(value);
}

} // namespace

CommandLine parseCommandLine(int argc, char* const* argv) {
    option longOptions[optionCount + 1] = {};
    for (std::size_t i = 0; i < optionCount; ++i) {
        longOptions[i] = optionTable[i].getopt;
    }
    CommandLine result;
    Options& options = result.options;
    bool haveFormat = false;
    std::vector<std::string> positional;
    enum class Rest { unset, error, ignore } rest = Rest::unset;
    opterr = 0; // its messages are not ours: one line, bytes escaped
    for (;;) {
        const int previous = optind;
        const int code = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (code == -1) break;
        switch (code) {
        case 1: // no option: FORMAT, then inputs
            positional.emplace_back(optarg);
            break;
        case 'F':
            options.formats.emplace_back(optarg);
            haveFormat = true;
            break;
        case optZone:
            options.zone = optarg;
            options.hasZone = true;
            break;
        case optToZone:
            options.toZone = optarg;
            options.hasToZone = true;
            break;
        case optAmbiguous:
            if (std::strcmp(optarg, "error") == 0) {
                options.ambiguous = Options::Ambiguous::error;
            } else if (std::strcmp(optarg, "earlier") == 0) {
                options.ambiguous = Options::Ambiguous::earlier;
            } else if (std::strcmp(optarg, "later") == 0) {
                options.ambiguous = Options::Ambiguous::later;
            } else {
                return usageError(badValue(code, optarg));
            }
            break;
        case 'i':
            options.inPlace = true;
            options.backupSuffix = optarg != nullptr ? optarg : "";
            break;
        case optSince:
        case optUntil:
            if (*optarg == '\0')
                return usageError(optionName(code) + " needs " + infoOf(code)->valueName);
            (code == optSince ? options.since : options.until) = optarg;
            break;
        case 'h':
            result.command = Command::help;
            return result;
        case optVersion:
            result.command = Command::version;
            return result;
        case 'f':
            options.files.emplace_back(optarg);
            break;
        case optJson:
            options.json = true;
            break;
        case optEpoch:
            options.epoch = true;
            break;
        case optStrict:
            options.strict = true;
            break;
        case optRewrite:
            options.rewrite = true;
            break;
        case optSearch:
            options.search = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case optLineBuffered:
            options.lineBuffered = true;
            break;
        case optRest:
            if (std::strcmp(optarg, "error") == 0) {
                rest = Rest::error;
            } else if (std::strcmp(optarg, "ignore") == 0) {
                rest = Rest::ignore;
            } else {
                return usageError(badValue(code, optarg));
            }
            break;
        case optYear:
            options.hasYear = parseYear(optarg, options.year);
            if (!options.hasYear) return usageError(badValue(code, optarg));
            break;
        case optOutput:
            options.hasOutputFormat = true;
            options.outputFormat = optarg;
            break;
        case optMaxLine:
            options.maxLineLength = parseSize(optarg);
            if (options.maxLineLength == 0) {
                return usageError(badValue(code, optarg) + " (suffixes K, M, G)");
            }
            break;
        case ':':
            return usageError(optionName(optopt) + " needs " + infoOf(optopt)->valueName);
        default: { // '?': getopt names no reason, so find it
            const char* arg = argv[optind > previous ? optind - 1 : previous];
            if (optopt == 0 || std::strncmp(arg, "--", 2) == 0) {
                return usageError(badLongOption(arg));
            }
            return usageError("unknown option " +
                              quotedArgument(std::string{'-', static_cast<char>(optopt)}.c_str()));
        }
        }
    }
    // After "--", getopt hands over no more: the rest are FORMAT and inputs.
    for (int i = optind; i < argc; ++i) {
        positional.emplace_back(argv[i]);
    }
    auto next = positional.begin();
    if (!haveFormat && next != positional.end()) {
        options.formats.push_back(*next++);
        haveFormat = true;
    }
    options.inputs.assign(next, positional.end());
    if (!haveFormat) return usageError("no FORMAT given");
    for (const std::string& format : options.formats) {
        // An unset "$FMT" would stamp every line with the start record.
        if (format.empty()) return usageError("FORMAT is empty");
    }
    options.leftoverIsError = rest == Rest::error || (rest == Rest::unset && !options.search);
    if (!options.files.empty() && !options.inputs.empty()) {
        return usageError("give INPUT arguments or -f FILE, not both");
    }
    if (options.rewrite && options.json) {
        return usageError("--rewrite prints lines, not --json records");
    }
    if (options.epoch && options.hasOutputFormat) {
        return usageError("--epoch and --output both choose the output; give one");
    }
    if (options.inPlace && !options.rewrite) {
        return usageError("--in-place rewrites files: give --rewrite too");
    }
    if (options.inPlace && options.files.empty()) {
        return usageError("--in-place needs -f FILE");
    }
    if (options.inPlace &&
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
        return usageError("--in-place cannot rewrite standard input");
    }
    if (options.window() && options.json) {
        return usageError("--since and --until print lines, not --json records");
    }
    return result;
}

} // namespace parse_date
