// parse-date: tries a strptime-style format from the shell, or turns a stream
// of timestamps into ISO 8601 or epoch seconds, through the
// korvane-module-date library.
#include <korvane/date_parser.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "calendar.h"
#include "escape.h"
#include "format_elements.h"
#include "line_reader.h"
#include "mismatch.h"
#include "options.h"
#include "output_sink.h"
#include "record_output.h"
#include "strict_check.h"

namespace parse_date {
namespace {

enum ExitStatus { allParsed = 0, someFailed = 1, usageError = 2, ioError = 3 };

// Every parse starts here: 1900-01-01T00:00:00, a real date whatever FORMAT
// leaves out.
tm startRecord() {
    tm t{};
    t.tm_mday = 1;
    return t;
}

class Runner {
  public:
    Runner(const Options& options, const ParsedFormat& format, OutputSink& out)
        : options_(options), format_(format), out_(out) {}

    void parse(InputLabel label, const std::string& input) {
        if (input.find('\0') != std::string::npos) {
            fail(label, &input, "contains a NUL byte");
            return;
        }
        const tm start = startRecord();
        tm t = start;
        const char* end = DateParser::windowsStrptime(input.c_str(), options_.format.c_str(), &t);
        if (end == nullptr) {
            fail(label, &input,
                 "does not match: " +
                     explainMismatch(options_.format, format_.elements, input, start));
            return;
        }
        const auto consumed = static_cast<std::size_t>(end - input.c_str());
        const std::size_t restLength = input.size() - consumed;
        if (restLength != 0 && options_.leftoverIsError) {
            std::string why = "has ";
            appendQuoted(why, end, restLength, quotedLimit);
            why += " left over";
            fail(label, &input, why);
            return;
        }
        if (options_.strict) {
            const std::string problem = strictProblem(t, format_.fields);
            if (!problem.empty()) {
                fail(label, &input, problem);
                return;
            }
        }
        const long long epoch = options_.epoch ? epochSeconds(t) : 0;
        if (options_.json) {
            // Room for the record at once: growing by doubling would hold up
            // to three times a long rest while the buffer moves.
            out_.buffer().reserve(out_.buffer().size() + 2 * restLength + 512);
            appendJsonRecord(out_.buffer(), label, t, consumed, end, restLength,
                             options_.epoch ? &epoch : nullptr);
        } else if (options_.epoch) {
            appendEpochLine(out_.buffer(), epoch);
        } else {
            appendIsoLine(out_.buffer(), t);
        }
        out_.written();
    }

    // An input that was not read whole.
    void fail(InputLabel label, const std::string& why) { fail(label, nullptr, why); }

    bool anyFailed() const { return anyFailed_; }

  private:
    void fail(InputLabel label, const std::string* input, const std::string& why) {
        anyFailed_ = true;
        if (options_.json) {
            appendJsonError(out_.buffer(), label, why);
            out_.written();
        }
        // Results already parsed go out first, so a shared terminal shows them in order.
        out_.flush();
        std::string message = "parse-date: ";
        message += label.kind;
        message += ' ';
        message += std::to_string(label.number);
        message += ": ";
        if (input != nullptr) {
            appendQuoted(message, input->data(), input->size(), quotedLimit);
            message += ' ';
        }
        message += why;
        message += '\n';
        std::fputs(message.c_str(), stderr);
    }

    const Options& options_;
    const ParsedFormat& format_;
    OutputSink& out_;
    bool anyFailed_ = false;
};

// A reader that went away is no error to report: end as GNU tools do, by
// the signal a closed pipe raises.
[[noreturn]] void endQuietly() {
#if defined(SIGPIPE)
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
#endif
    std::_Exit(ioError);
}

int reportWriteError() {
#if defined(EPIPE)
    if (errno == EPIPE) endQuietly();
#endif
    std::fprintf(stderr, "parse-date: cannot write output: %s\n", std::strerror(errno));
    return ioError;
}

int printText(const char* text) {
    OutputSink out(stdout);
    out.buffer() = text;
    return out.flush() ? allParsed : reportWriteError();
}

int run(const Options& options, const ParsedFormat& format) {
    OutputSink out(stdout);
    Runner runner(options, format, out);
    if (!options.inputs.empty()) {
        unsigned long number = 0;
        for (const std::string& input : options.inputs) {
            runner.parse({"input", ++number}, input);
            if (out.failed()) break;
        }
    } else {
        LineReader lines(stdin, options.maxLineLength);
        std::string line;
        unsigned long number = 0;
        while (!out.failed()) {
            const LineReader::Result result = lines.next(line);
            if (result == LineReader::Result::end) break;
            if (result == LineReader::Result::error) {
                std::fprintf(stderr, "parse-date: cannot read standard input: %s\n",
                             std::strerror(errno));
                out.flush();
                return ioError;
            }
            ++number;
            if (result == LineReader::Result::tooLong) {
                runner.fail({"line", number}, "longer than " +
                                                  std::to_string(options.maxLineLength) +
                                                  " bytes (--max-line), skipped");
            } else {
                runner.parse({"line", number}, line);
            }
        }
    }
    if (!out.flush()) {
        return reportWriteError();
    }
    return runner.anyFailed() ? someFailed : allParsed;
}

int usage(const std::string& error) {
    std::fprintf(stderr, "parse-date: %s; %s\n", error.c_str(), usageLine);
    return usageError;
}

int runCommandLine(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.command) {
    case Command::help:
        return printText(helpText);
    case Command::version:
        return printText("parse-date (korvane-module-date) " PARSE_DATE_VERSION "\n");
    case Command::usageError:
        return usage(commandLine.error);
    case Command::parse:
        break;
    }
    const ParsedFormat format = parseFormat(commandLine.options.format);
    if (!format.error.empty()) {
        std::fprintf(stderr, "parse-date: %s (see parse-date --help)\n", format.error.c_str());
        return usageError;
    }
    return run(commandLine.options, format);
}

} // namespace
} // namespace parse_date

int main(int argc, char** argv) {
#if defined(SIGPIPE)
    // A closed pipe shows as a failed write, so that output already buffered
    // is not the only thing lost; the run then ends by that signal after all.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        return parse_date::runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("parse-date: out of memory\n", stderr);
        return parse_date::ioError;
    }
}
