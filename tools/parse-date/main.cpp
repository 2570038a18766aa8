// parse-date: tries a strptime-style format from the shell, or turns a stream
// of timestamps into ISO 8601, through the korvane-module-date library.
#include <korvane/date_parser.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "escape.h"
#include "line_reader.h"
#include "options.h"
#include "output_sink.h"
#include "record_output.h"

namespace parse_date {
namespace {

enum ExitStatus { allParsed = 0, someFailed = 1, usageError = 2, ioError = 3 };

class Runner {
  public:
    Runner(const Options& options, OutputSink& out) : options_(options), out_(out) {}

    void parse(const char* label, unsigned long number, const std::string& input) {
        if (input.find('\0') != std::string::npos) {
            fail(label, number, input, "contains a NUL byte");
            return;
        }
        tm t{};
        const char* end = DateParser::windowsStrptime(input.c_str(), options_.format.c_str(), &t);
        if (end == nullptr) {
            std::string why = "does not match ";
            appendQuoted(why, options_.format.data(), options_.format.size());
            fail(label, number, input, why);
            return;
        }
        const auto consumed = static_cast<std::size_t>(end - input.c_str());
        const std::size_t restLength = input.size() - consumed;
        if (restLength != 0 && options_.leftoverIsError) {
            std::string why = "has ";
            appendQuoted(why, end, restLength);
            why += " left over after ";
            appendQuoted(why, options_.format.data(), options_.format.size());
            fail(label, number, input, why);
            return;
        }
        if (options_.json) {
            appendJsonLine(out_.buffer(), t, consumed, end, restLength);
        } else {
            appendIsoLine(out_.buffer(), t);
        }
        out_.written();
    }

    bool anyFailed() const { return anyFailed_; }

  private:
    void fail(const char* label, unsigned long number, const std::string& input,
              const std::string& why) {
        anyFailed_ = true;
        // Results already parsed go out first, so a shared terminal shows them in order.
        out_.flush();
        std::string message = "parse-date: ";
        message += label;
        message += ' ';
        message += std::to_string(number);
        message += ": ";
        appendQuoted(message, input.data(), input.size());
        message += ' ';
        message += why;
        message += '\n';
        std::fputs(message.c_str(), stderr);
    }

    const Options& options_;
    OutputSink& out_;
    bool anyFailed_ = false;
};

int reportWriteError() {
    std::fprintf(stderr, "parse-date: cannot write output: %s\n", std::strerror(errno));
    return ioError;
}

int printText(const char* text) {
    OutputSink out(stdout);
    out.buffer() = text;
    return out.flush() ? allParsed : reportWriteError();
}

int run(const Options& options) {
    OutputSink out(stdout);
    Runner runner(options, out);
    if (!options.inputs.empty()) {
        unsigned long number = 0;
        for (const std::string& input : options.inputs) {
            runner.parse("input", ++number, input);
            if (out.failed()) break;
        }
    } else {
        LineReader lines(stdin);
        std::string line;
        unsigned long number = 0;
        while (!out.failed() && lines.next(line)) {
            runner.parse("line", ++number, line);
        }
        if (lines.failed()) {
            std::fprintf(stderr, "parse-date: cannot read standard input: %s\n",
                         std::strerror(errno));
            out.flush();
            return ioError;
        }
    }
    if (!out.flush()) {
        return reportWriteError();
    }
    return runner.anyFailed() ? someFailed : allParsed;
}

} // namespace
} // namespace parse_date

int main(int argc, char** argv) {
    using namespace parse_date;
#if defined(SIGPIPE)
    // A closed pipe must surface as a write error with a message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.command) {
    case Command::help:
        return printText(helpText);
    case Command::version:
        return printText("parse-date (korvane-module-date) " PARSE_DATE_VERSION "\n");
    case Command::usageError:
        std::fprintf(stderr, "parse-date: %s; %s\n", commandLine.error.c_str(), usageLine);
        return usageError;
    case Command::parse:
        break;
    }
    return run(commandLine.options);
}
