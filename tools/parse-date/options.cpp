/*
 * Turns argv into a CommandLine, with one table behind it: its rows feed getopt_long, store each
 * value in Options and word the messages about bad ones. Once the options are read, the remaining
 * arguments are split into FORMAT and inputs, and then combinations that contradict each other are
 * refused. The first mistake found ends the parse as a usageError. Some defaults depend on several
 * options, so they are settled only after the loop, whatever order the options came in.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "escape.h"
#include "output_plan.h"
#include "record_output.h"

namespace parse_date {
namespace {

// Codes of the options that have no short name.
enum LongOnly : int {
    // Starts above every character code, so that no long-only option collides with a short letter
    // or with the 1, ':' and '?' that getopt_long returns.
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
    optMerge,
    optNoFilename,
    optHistogram,
    optDetect,
    optIgnoreCase,
    optFollow,
};

// What an option does with its value (null for one that takes none); false
// for a value it cannot take.
struct ParseState {
    // Refers to the Options inside the result, so what a row's function stores needs no copying
    // back.
    Options& options;
    Command command;
    // Unset is kept apart from error because the default depends on --search, which may come later
    // on the line.
    enum class Rest { unset, error, ignore } rest;
};
using Apply = bool (*)(ParseState& state, const char* value);

// The member is a template argument, so each flag gets a plain function that fits Apply, with
// nothing to capture.
template <bool Options::*flag> bool setFlag(ParseState& state, const char*) {
    state.options.*flag = true;
    return true;
}

template <Options::FileNames choice> bool setFileNames(ParseState& state, const char*) {
    state.options.fileNames = choice;
    return true;
}

// Which of `names` `value` is; false for none.
template <typename Choice, std::size_t count>
bool choose(const char* value, const char* const (&names)[count], const Choice (&choices)[count],
            Choice& chosen) {
    // The two arrays run in parallel: the index of the matching name picks the choice. On no match
    // `chosen` keeps its value.
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(value, names[i]) == 0) {
            chosen = choices[i];
            return true;
        }
    }
    return false;
}

// Declared ahead because the functions in the table call them.
bool parseYear(const char* text, int& year);
long long parseInterval(const char* text);
long long parseDelay(const char* text);
std::size_t parseSize(const char* text);

// A row an option, kept in the order --help lists them: its getopt entry,
// what its value is called in a message (null when it takes none), what it
// does, and what a message about a bad value adds.
struct OptionInfo {
    // Its `val` is the key by which infoOf and optionName find the row.
    option getopt;
    // A row whose `apply` can return false needs a name here, even if its value is optional as for
    // --follow: badValue adds it to the message. The null of --in-place is fine because its
    // function accepts everything.
    const char* valueName;
    Apply apply;
    const char* hint;
};

constexpr OptionInfo optionTable[] = {
    {{"file", required_argument, nullptr, 'f'},
     "a FILE",
     [](ParseState& s, const char* v) {
         s.options.files.emplace_back(v);
         return true;
     },
     ""},
    {{"format", required_argument, nullptr, 'F'},
     "a FORMAT",
     [](ParseState& s, const char* v) {
         s.options.formats.emplace_back(v);
         return true;
     },
     ""},
    {{"json", no_argument, nullptr, optJson}, nullptr, setFlag<&Options::json>, ""},
    {{"epoch", no_argument, nullptr, optEpoch}, nullptr, setFlag<&Options::epoch>, ""},
    {{"output", required_argument, nullptr, optOutput},
     "an OUT format",
     [](ParseState& s, const char* v) {
         s.options.hasOutputFormat = true;
         s.options.outputFormat = v;
         return true;
     },
     ""},
    {{"strict", no_argument, nullptr, optStrict}, nullptr, setFlag<&Options::strict>, ""},
    {{"year", required_argument, nullptr, optYear},
     "a year 0-9999",
     [](ParseState& s, const char* v) {
         // On a bad value hasYear stays false and the parse ends, so the year is never used half
         // read.
         s.options.hasYear = parseYear(v, s.options.year);
         return s.options.hasYear;
     },
     ""},
    {{"search", no_argument, nullptr, optSearch}, nullptr, setFlag<&Options::search>, ""},
    {{"rewrite", no_argument, nullptr, optRewrite}, nullptr, setFlag<&Options::rewrite>, ""},
    {{"rest", required_argument, nullptr, optRest},
     "error or ignore",
     [](ParseState& s, const char* v) {
         constexpr const char* names[] = {"error", "ignore"};
         constexpr ParseState::Rest rests[] = {ParseState::Rest::error, ParseState::Rest::ignore};
         return choose(v, names, rests, s.rest);
     },
     ""},
    {{"quiet", no_argument, nullptr, 'q'}, nullptr, setFlag<&Options::quiet>, ""},
    {{"max-line", required_argument, nullptr, optMaxLine},
     "a number of BYTES",
     [](ParseState& s, const char* v) {
         // parseSize returns 0 for malformed text, so a limit of 0 is refused the same way.
         s.options.maxLineLength = parseSize(v);
         return s.options.maxLineLength != 0;
     },
     " (suffixes K, M, G)"},
    {{"zone", required_argument, nullptr, optZone},
     "a zone NAME",
     [](ParseState& s, const char* v) {
         s.options.zone = v;
         s.options.hasZone = true;
         return true;
     },
     ""},
    {{"to-zone", required_argument, nullptr, optToZone},
     "a zone NAME",
     [](ParseState& s, const char* v) {
         s.options.toZone = v;
         s.options.hasToZone = true;
         return true;
     },
     ""},
    {{"ambiguous", required_argument, nullptr, optAmbiguous},
     "earlier, later or error",
     [](ParseState& s, const char* v) {
         using Ambiguous = Options::Ambiguous;
         constexpr const char* names[] = {"error", "earlier", "later"};
         constexpr Ambiguous rules[] = {Ambiguous::error, Ambiguous::earlier, Ambiguous::later};
         return choose(v, names, rules, s.options.ambiguous);
     },
     ""},
    {{"in-place", optional_argument, nullptr, 'i'},
     nullptr,
     [](ParseState& s, const char* v) {
         s.options.inPlace = true;
         // An optional value must be attached: -i.bak sets the suffix, while in "-i .bak" the
         // second word is a positional argument. A later bare -i clears an earlier suffix.
         s.options.backupSuffix = v != nullptr ? v : "";
         return true;
     },
     ""},
    {{"since", required_argument, nullptr, optSince},
     "a TIME in ISO 8601",
     [](ParseState& s, const char* v) {
         s.options.since = v;
         // An empty string means "not given" to Options::window(), so accepting one would silently
         // drop the limit.
         return *v != '\0';
     },
     ""},
    {{"until", required_argument, nullptr, optUntil},
     "a TIME in ISO 8601",
     [](ParseState& s, const char* v) {
         s.options.until = v;
         return *v != '\0';
     },
     ""},
    {{"merge", no_argument, nullptr, optMerge}, nullptr, setFlag<&Options::merge>, ""},
    {{"ignore-case", no_argument, nullptr, optIgnoreCase},
     nullptr,
     setFlag<&Options::ignoreCase>,
     ""},
    {{"with-filename", no_argument, nullptr, 'H'},
     nullptr,
     setFileNames<Options::FileNames::always>,
     ""},
    {{"no-filename", no_argument, nullptr, optNoFilename},
     nullptr,
     setFileNames<Options::FileNames::never>,
     ""},
    {{"histogram", required_argument, nullptr, optHistogram},
     "an INTERVAL",
     [](ParseState& s, const char* v) {
         s.options.histogramSeconds = parseInterval(v);
         // 0 is how Options says there is no histogram, so it can't be an interval.
         return s.options.histogramSeconds != 0;
     },
     " (a number and s, m, h or d: 30s, 5m, 1h, 1d)"},
    {{"follow", optional_argument, nullptr, optFollow},
     "a DELAY",
     [](ParseState& s, const char* v) {
         s.options.follow = true;
         // A bare --follow leaves the delay as it is: 1000 ms unless an earlier --follow=DELAY
         // changed it.
         if (v == nullptr) return true;
         s.options.followDelayMilliseconds = parseDelay(v);
         // Unlike the interval above, 0 is a valid delay here, which is why parseDelay reports
         // failure as -1.
         return s.options.followDelayMilliseconds >= 0;
     },
     " (a number of seconds, or of milliseconds with ms: 1s, 0.5, 250ms; at most 1h)"},
    {{"detect", no_argument, nullptr, optDetect}, nullptr, setFlag<&Options::detect>, ""},
    {{"line-buffered", no_argument, nullptr, optLineBuffered},
     nullptr,
     setFlag<&Options::lineBuffered>,
     ""},
    {{"help", no_argument, nullptr, 'h'},
     nullptr,
     [](ParseState& s, const char*) {
         s.command = Command::help;
         return true;
     },
     ""},
    {{"version", no_argument, nullptr, optVersion},
     nullptr,
     [](ParseState& s, const char*) {
         s.command = Command::version;
         return true;
     },
     ""},
};
constexpr std::size_t optionCount = sizeof optionTable / sizeof optionTable[0];

// A leading '-' hands over FORMAT and the inputs in order, whatever
// POSIXLY_CORRECT says; a leading ':' reports a missing value apart.
constexpr const char* shortOptions = "-:f:F:hHi::q";

std::string quotedArgument(const char* arg) {
    std::string out;
    appendQuoted(out, arg, std::strlen(arg), 64);
    return out;
}

// Starts from a fresh CommandLine, so a failed parse hands back default options and not those read
// so far.
CommandLine usageError(std::string why) {
    CommandLine result;
    result.command = Command::usageError;
    result.error = std::move(why);
    return result;
}

// "--name", or "-c" for a short code.
std::string optionName(int code) {
    // An option known by both names is reported by its long one: 'f' gives "--file". The short
    // form is left for codes without a row.
    for (const OptionInfo& info : optionTable) {
        if (info.getopt.val == code) return std::string("--") + info.getopt.name;
    }
    return std::string("-") + static_cast<char>(code);
}

// Null for a code without a row, which includes the '?' getopt_long returns for an error.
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
    // The name ends at '=' so that in --json=1 only the four letters of "json" are compared.
    const std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    std::string matches;
    std::size_t count = 0;
    const option* match = nullptr;
    for (const OptionInfo& info : optionTable) {
        const option& o = info.getopt;
        if (std::strncmp(o.name, name, length) != 0) continue;
        // The first `length` bytes were equal, so the option's name is at least that long and this
        // index lies within it.
        if (o.name[length] == '\0') { // an exact name wins over longer ones
            count = 1;
            match = &o;
            break;
        }
        // Collects each name the prefix fits, in table order: --i gives "--in-place,
        // --ignore-case" and a count of 2, hence an ambiguous option.
        matches += (count++ == 0 ? "--" : ", --");
        matches += o.name;
        match = &o;
    }
    if (count > 1) return "ambiguous option " + quotedArgument(arg) + " (" + matches + ")";
    // One match alone is no error, so the value must be: --json=1 gives "--json takes no value".
    if (count == 1 && equals != nullptr && match->has_arg == no_argument) {
        return std::string("--") + match->name + " takes no value";
    }
    return "unknown option " + quotedArgument(arg);
}

// Digits with an optional binary suffix K, M or G (either case); 0 when
// malformed, zero or too large for a size.
std::size_t parseSize(const char* text) {
    constexpr std::size_t largest = static_cast<std::size_t>(-1);
    std::size_t value = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9'; ++c) {
        const auto digit = static_cast<std::size_t>(*c - '0');
        // Checks before multiplying, since an unsigned overflow would wrap to a small size
        // unnoticed.
        if (value > (largest - digit) / 10) return 0;
        value = value * 10 + digit;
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
    // Steps over a suffix only if one was recognised, so an unknown letter is still there for the
    // end check to refuse. "64K" gives 64 * 1024 = 65536; "1KB" stops at the B and gives 0.
    if (unit != 1) ++c;
    // 32-bit builds reach the limit at 4G, as sizes there do.
    if (*c != '\0' || value > largest / unit) return 0;
    return value * unit;
}

// 0-9999, the years a record prints as four digits.
bool parseYear(const char* text, int& year) {
    // Reads at most four digits, so a fifth is left over and refuses "12345". Short years are
    // taken literally: "99" is the year 99. `year` changes only on success.
    int value = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && c - text < 4; ++c) {
        value = value * 10 + (*c - '0');
    }
    if (c == text || *c != '\0') return false;
    year = value;
    return true;
}

// A number of seconds, minutes, hours or days (up to a year); 0 when
// malformed.
long long parseInterval(const char* text) {
    // Six digits at most keep the product with the largest unit, 999999 * 86400, well inside a
    // long long.
    long long value = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && c - text < 6; ++c) {
        value = value * 10 + (*c - '0');
    }
    // Exactly one character must follow the digits. The test of c[0] comes first so that c[1] is
    // not read past the terminator.
    if (c == text || c[0] == '\0' || c[1] != '\0') return 0;
    constexpr long long perDay = 86400;
    long long unit = 0;
    switch (*c) {
    case 's':
        unit = 1;
        break;
    case 'm':
        unit = 60;
        break;
    case 'h':
        unit = 3600;
        break;
    case 'd':
        unit = perDay;
        break;
    default:
        return 0;
    }
    // "5m" gives 300 and "366d" just fits, while "367d" gives 0. So does "0s", which the caller
    // therefore refuses like malformed text.
    return value * unit <= 366 * perDay ? value * unit : 0;
}

// A hold-back: seconds with up to three decimals and an optional "s", or
// milliseconds with "ms", or minutes or hours with "m" or "h", up to an
// hour; -1 when malformed.
long long parseDelay(const char* text) {
    // Holds thousandths of whatever unit follows, so decimals stay exact without floating point.
    // With no unit or "s" they are already milliseconds: "0.5" gives 500. "1.5m" is 1500
    // thousandths of a minute, times 60, or 90000 ms.
    long long thousandths = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9' && c - text < 7; ++c) {
        thousandths = thousandths * 10 + (*c - '0');
    }
    // At least one digit must come before any point, so ".5" is refused.
    if (c == text) return -1;
    thousandths *= 1000;
    if (*c == '.') {
        long long scale = 100;
        const char* digits = ++c;
        // The scale runs 100, 10, 1 and then 0, which ends the loop after three decimals. A fourth
        // digit stays unread and matches no unit below, so "1.2345" gives -1.
        for (; *c >= '0' && *c <= '9' && scale != 0; ++c, scale /= 10) {
            thousandths += (*c - '0') * scale;
        }
        if (c == digits) return -1;
    }
    long long milliseconds = thousandths;
    if (std::strcmp(c, "ms") == 0) {
        // The result is whole milliseconds: "250ms" is 250000 thousandths and gives 250, while
        // "1.5ms" leaves a remainder and is refused.
        if (thousandths % 1000 != 0) return -1;
        milliseconds = thousandths / 1000;
    } else if (std::strcmp(c, "m") == 0) {
        milliseconds = thousandths * 60;
    } else if (std::strcmp(c, "h") == 0) {
        milliseconds = thousandths * 3600;
    } else if (*c != '\0' && std::strcmp(c, "s") != 0) {
        return -1;
    }
    // The limit is inclusive: "1h" gives 1000 * 3600 = 3600000 and passes.
    return milliseconds <= 3600LL * 1000 ? milliseconds : -1;
}

// Needs a code that has a row with a valueName, and a value that is not null. A typical result is:
// --max-line takes a number of BYTES, not "1KB" (suffixes K, M, G).
std::string badValue(int code, const char* value) {
    const OptionInfo* info = infoOf(code);
    // An empty value where one is needed says so, as a missing one does.
    if (*value == '\0' && (code == optSince || code == optUntil)) {
        return optionName(code) + " needs " + info->valueName;
    }
    return optionName(code) + " takes " + info->valueName + ", not " + quotedArgument(value) +
           info->hint;
}

} // namespace

CommandLine parseCommandLine(int argc, char* const* argv) {
    // The extra entry stays all zero: getopt_long reads the array up to such an entry.
    option longOptions[optionCount + 1] = {};
    for (std::size_t i = 0; i < optionCount; ++i) {
        longOptions[i] = optionTable[i].getopt;
    }
    CommandLine result;
    Options& options = result.options;
    std::vector<std::string> positional;
    ParseState state{options, Command::parse, ParseState::Rest::unset};
    opterr = 0; // its messages are not ours: one line, bytes escaped
    for (;;) {
        // Remembered to find the argument behind an error. If optind moved, the refused argument
        // is the one just before it; if not, getopt is still inside a cluster of short options at
        // the old index.
        const int previous = optind;
        const int code = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
        if (code == -1) break;
        if (code == 1) { // no option: FORMAT, then inputs
            positional.emplace_back(optarg);
            continue;
        }
        if (code == ':') {
            // MinGW-w64's getopt_long says ':' for a value given to an
            // option that takes none too, where glibc's says '?'.
            const OptionInfo* missing = infoOf(optopt);
            // An option that needs no value cannot be missing one, so this must be a value it does
            // not take.
            if (missing == nullptr || missing->valueName == nullptr) {
                return usageError(badLongOption(argv[optind > previous ? optind - 1 : previous]));
            }
            return usageError(optionName(optopt) + " needs " + missing->valueName);
        }
        const OptionInfo* info = infoOf(code);
        if (info == nullptr) { // '?': getopt names no reason, so find it
            const char* arg = argv[optind > previous ? optind - 1 : previous];
            // For an unknown or ambiguous long option optopt is 0. For a long option given an
            // unwanted value it is that option's code, so the dashes have to be checked as well.
            if (optopt == 0 || std::strncmp(arg, "--", 2) == 0) {
                return usageError(badLongOption(arg));
            }
            return usageError("unknown option " +
                              quotedArgument(std::string{'-', static_cast<char>(optopt)}.c_str()));
        }
        if (!info->apply(state, optarg)) return usageError(badValue(code, optarg));
        // --help and --version end the parse at once. Mistakes after them go unreported and the
        // checks of combinations below are not reached, but a mistake before them is still
        // returned first.
        if (state.command != Command::parse) {
            result.command = state.command;
            return result;
        }
    }
    const bool haveFormat = !options.formats.empty();
    // After "--", getopt hands over no more: the rest are FORMAT and inputs.
    for (int i = optind; i < argc; ++i) {
        positional.emplace_back(argv[i]);
    }
    auto next = positional.begin();
    // Without -F the first positional argument is FORMAT: "%Y 2024 2025" gives one format and two
    // inputs. With --detect nothing is taken off, so a FORMAT given there counts as an input and
    // is refused below.
    if (!haveFormat && !options.detect && next != positional.end()) {
        options.formats.push_back(*next++);
    }
    options.inputs.assign(next, positional.end());
    if (options.detect) {
        if (options.follow) return usageError("--detect looks at what is there: no --follow");
        if (!options.inputs.empty()) {
            return usageError("--detect reads files (-f FILE) or standard input, not INPUT "
                              "arguments");
        }
        // Formats given with -F are dropped, and the checks further down do not apply to --detect.
        options.formats.clear();
        return result;
    }
    if (options.formats.empty()) return usageError("no FORMAT given");
    // "auto" given to -F, not a FORMAT that reads the word.
    options.autoFormats = haveFormat && std::find(options.formats.begin(), options.formats.end(),
                                                  "auto") != options.formats.end();
    // "auto" is looked for anywhere among the -F values, so it is refused beside another FORMAT in
    // either order.
    if (options.autoFormats && options.formats.size() != 1) {
        return usageError("-F auto finds every FORMAT itself: give no other -F");
    }
    if (options.autoFormats && !options.inputs.empty()) {
        return usageError("-F auto reads files (-f FILE) or standard input, not INPUT arguments");
    }
    for (const std::string& format : options.formats) {
        // An unset "$FMT" would stamp every line with the start record.
        if (format.empty()) return usageError("FORMAT is empty");
    }
    options.restGiven = state.rest != ParseState::Rest::unset;
    // An explicit --rest wins. Without one, left-over input is an error unless --search is on,
    // since text around the timestamp is expected there.
    options.leftoverIsError = state.rest == ParseState::Rest::error ||
                              (state.rest == ParseState::Rest::unset && !options.search);
    if (!options.files.empty() && !options.inputs.empty()) {
        return usageError("give INPUT arguments or -f FILE, not both");
    }
    if (options.rewrite && options.json) {
        return usageError("--rewrite prints lines, not --json records");
    }
    if (options.epoch && options.hasOutputFormat) {
        return usageError("--epoch and --output both choose the output; give one");
    }
    // The plan is built only to learn whether it writes this format itself. If it does, strftime
    // is not needed for the format and what it lacks does not matter.
    if (options.hasOutputFormat && !OutputPlan(options.outputFormat).own()) {
        const std::string lacked = directiveStrftimeLacks(options.outputFormat);
        if (!lacked.empty()) {
            return usageError("--output's " + lacked +
                              " is not written by this build's strftime, Windows' C runtime's: "
                              "give its directives without flags, widths, E or O");
        }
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
    // Has to come before the checks of --merge: it switches merging on itself, and it first
    // refuses INPUT arguments and -i with messages that name --follow, the option the user gave.
    if (options.follow) {
        if (!options.inputs.empty()) {
            return usageError("--follow reads files (-f FILE) or standard input, not INPUT "
                              "arguments");
        }
        if (options.histogram())
            return usageError("--follow prints records as they come: no --histogram");
        if (options.inPlace)
            return usageError("--follow reads files as they grow, not in place: no -i");
        // Followed lines make records as merged ones do, several inputs or one.
        options.merge = true;
    }
    if (options.merge && !options.inputs.empty()) {
        return usageError("--merge merges files (-f FILE), not INPUT arguments");
    }
    if (options.merge && options.inPlace) {
        return usageError("--merge writes one stream, not files in place");
    }
    if (options.histogram() && options.rewrite) {
        return usageError("--histogram prints counts, not lines: no --rewrite");
    }
    // With --merge or --histogram the two limits may go with --json. --follow passes too, having
    // set merge above.
    if (options.window() && options.json && !options.merge && !options.histogram()) {
        return usageError("--since and --until print lines, not --json records");
    }
    return result;
}

} // namespace parse_date
