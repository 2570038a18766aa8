// parse-date: tries a strptime-style format from the shell, or turns a stream
// of timestamps into ISO 8601 or epoch seconds, through the
// korvane-module-date library. This file only sets the run up and
// dispatches.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "escape.h"
#include "input_run.h"
#include "messages.h"
#include "options.h"
#include "output_sink.h"
#include "platform_io.h"
#include "run_formats.h"
#include "timestamp_layer.h"
#include "window_bounds.h"
#include "zone_placement.h"

namespace parse_date {
namespace {

int printText(const char* text) {
    OutputSink out(stdout);
    out.buffer() = text;
    return out.flush() ? allParsed : reportWriteError();
}

int usage(const std::string& error) {
    writeMessage("parse-date: " + error + "; " + usageLine + "\n");
    return usageError;
}

bool openZone(const char* option, const std::string& name, TimeZone& zone, std::string& error) {
    if (TimeZone::load(name, zone)) return true;
    error = std::string(option) + (TimeZone::hasDatabase()
                                       ? " takes UTC, an offset (+01:00) or a zone of the "
                                         "system's tz database (Europe/Paris), not "
                                       : " takes only UTC or an offset (+01:00) in this build, "
                                         "which has no tz database, not ");
    appendQuoted(error, name.data(), name.size(), 64);
    return false;
}

int runCommandLine(int argc, char** argv) {
    CommandLine commandLine = parseCommandLine(argc, argv);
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
    Options& options = commandLine.options;
    std::string error;
    const std::vector<FormatPlan> plans = planFormats(options, error);
    if (!error.empty()) {
        writeMessage("parse-date: " + error + " (see parse-date --help)\n");
        return usageError;
    }
    TimeZone zone;
    TimeZone toZone;
    if (!openZone("--zone", options.zone, zone, error) ||
        !openZone("--to-zone", options.toZone, toZone, error)) {
        return usage(error);
    }
    ZonePlacement zones(zone, toZone, options.ambiguous);
    Window window;
    if (!readWindow(options, zones, window, error)) return usage(error);
    // Someone watching a terminal sees each line as it comes, as sed shows it.
    options.lineBuffered = options.lineBuffered || standardOutputIsTerminal();
    return runInputs(options, plans, zones, window);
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
    // The output sink buffers whole lines itself: a second buffer in stdio
    // would only split each of its writes in two or three.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
    parse_date::useUtcAsLocalTime();
    parse_date::useBinaryStandardStreams();
    try {
        return parse_date::runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        parse_date::writeMessage("parse-date: out of memory\n");
        return parse_date::ioError;
    }
}
