// parse-date: tries a strptime-style format from the shell, or turns a stream
// of timestamps into ISO 8601 or epoch seconds, through the
// korvane-module-date library. This file only dispatches.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

#include "format_elements.h"
#include "input_run.h"
#include "messages.h"
#include "options.h"
#include "output_sink.h"
#include "platform_io.h"

namespace parse_date {
namespace {

int printText(const char* text) {
    OutputSink out(stdout);
    out.buffer() = text;
    return out.flush() ? allParsed : reportWriteError();
}

int runCommandLine(int argc, char** argv) {
    CommandLine commandLine = parseCommandLine(argc, argv);
    switch (commandLine.command) {
    case Command::help:
        return printText(helpText);
    case Command::version:
        return printText("parse-date (korvane-module-date) " PARSE_DATE_VERSION "\n");
    case Command::usageError:
        writeMessage("parse-date: " + commandLine.error + "; " + usageLine + "\n");
        return usageError;
    case Command::parse:
        break;
    }
    Options& options = commandLine.options;
    const ParsedFormat format = parseFormat(options.format);
    if (!format.error.empty()) {
        writeMessage("parse-date: " + format.error + " (see parse-date --help)\n");
        return usageError;
    }
    // Someone watching a terminal sees each line as it comes, as sed shows it.
    options.lineBuffered = options.lineBuffered || standardOutputIsTerminal();
    return runInputs(options, format);
}

} // namespace
} // namespace parse_date

int main(int argc, char** argv) {
#if defined(SIGPIPE)
    // A closed pipe shows as a failed write, so that output already buffered
    // is not the only thing lost; the run then ends by that signal after all.
    // Where it cannot be ignored, a closed pipe ends the run at once instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
    parse_date::useUtcAsLocalTime();
    parse_date::readStandardInputAsBytes();
    try {
        return parse_date::runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        parse_date::writeMessage("parse-date: out of memory\n");
        return parse_date::ioError;
    }
}
