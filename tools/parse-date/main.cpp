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
#include "match_starts.h"
#include "mismatch.h"
#include "options.h"
#include "output_sink.h"
#include "record_output.h"
#include "strict_check.h"

namespace parse_date {
namespace {

enum ExitStatus { allParsed = 0, someFailed = 1, usageError = 2, ioError = 3 };

// A reader that went away is no error to report: end as GNU tools do, by
// the signal a closed pipe raises.
[[noreturn]] void endQuietly() {
    // Should either fail, the status below ends the run all the same.
#if defined(SIGPIPE)
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    static_cast<void>(std::raise(SIGPIPE));
#endif
    std::_Exit(ioError);
}

// A message that cannot be written ends the run at once: nobody would learn
// of the failures that follow. Results are flushed before any message.
void writeMessage(const std::string& message) {
    if (std::fputs(message.c_str(), stderr) == EOF || std::fflush(stderr) == EOF) {
#if defined(EPIPE)
        if (errno == EPIPE) endQuietly();
#endif
        std::_Exit(ioError);
    }
}

int reportWriteError() {
#if defined(EPIPE)
    if (errno == EPIPE) endQuietly();
#endif
    writeMessage(std::string("parse-date: cannot write output: ") + std::strerror(errno) + "\n");
    return ioError;
}

struct Counts {
    unsigned long long parsed = 0;
    unsigned long long failed = 0;
    unsigned long long tooLong = 0;
    unsigned long long passedThrough = 0;
};

// Where FORMAT matched a line: from `begin` to `end`, into `t`.
struct Match {
    const char* begin = nullptr;
    const char* end = nullptr;
    tm t{};
};

class Runner {
  public:
    Runner(const Options& options, const ParsedFormat& format, OutputSink& out)
        : options_(options), format_(format), out_(out), starts_(options.format, format.elements),
          stored_(format.fields) {
        // Every parse starts here: 1900-01-01T00:00:00 (or January 1 of
        // --year), a real date whatever FORMAT leaves out.
        start_.tm_mday = 1;
        if (options.hasYear && !format.fields.year) {
            start_.tm_year = options.year - 1900;
            stored_.year = true;
        }
        // A day of the year alone gives the date.
        dateFromDayOfYear_ =
            format.fields.dayOfYear && !format.fields.month && !format.fields.dayOfMonth;
        if (dateFromDayOfYear_) {
            stored_.month = true;
            stored_.dayOfMonth = true;
        }
    }

    // One INPUT argument or line; `lineEnd` is what followed the line, which
    // --rewrite writes back.
    void parse(InputLabel label, const std::string& input, const char* lineEnd) {
        if (input.find('\0') != std::string::npos) {
            reject(label, input, lineEnd, "contains a NUL byte");
            return;
        }
        Match match;
        if (!find(input.c_str(), match)) {
            if (options_.rewrite) {
                passThrough(input, lineEnd);
            } else if (options_.search) {
                fail(label, &input, "does not match FORMAT anywhere");
            } else {
                fail(label, &input,
                     "does not match: " +
                         explainMismatch(options_.format, format_.elements, input, start_));
            }
            return;
        }
        tm& t = match.t;
        const auto offset = static_cast<std::size_t>(match.begin - input.c_str());
        const auto consumed = static_cast<std::size_t>(match.end - match.begin);
        const std::size_t restLength = input.size() - offset - consumed;
        if (restLength != 0 && options_.leftoverIsError && !options_.rewrite) {
            std::string why = "has ";
            appendQuoted(why, match.end, restLength, quotedLimit);
            why += " left over";
            fail(label, &input, why);
            return;
        }
        if (dateFromDayOfYear_) setDateFromDayOfYear(t);
        if (options_.strict) {
            const std::string problem = strictProblem(t, format_.fields);
            if (!problem.empty()) {
                reject(label, input, lineEnd, problem);
                return;
            }
        }
        ++counts_.parsed;
        std::string& out = out_.buffer();
        const long long epoch = options_.epoch ? epochSeconds(t) : 0;
        if (options_.json) {
            // Room for the record at once: growing by doubling would hold up
            // to three times a long rest while the buffer moves.
            out.reserve(out.size() + 2 * restLength + 512);
            appendJsonRecord(out, label,
                             {t, stored_, options_.search ? &offset : nullptr, consumed, match.end,
                              restLength, options_.epoch ? &epoch : nullptr});
            out_.written();
            return;
        }
        if (options_.rewrite) out.append(input, 0, offset);
        if (options_.epoch) {
            appendEpoch(out, epoch);
        } else if (options_.hasOutputFormat) {
            appendStrftime(out, options_.outputFormat, recordOf(epochSeconds(t)));
        } else {
            appendIso(out, t);
        }
        if (options_.rewrite) {
            out.append(match.end, restLength);
            out += lineEnd;
        } else {
            out += '\n';
        }
        out_.written();
    }

    // A line longer than --max-line, of which only the start is held.
    void tooLong(InputLabel label) {
        ++counts_.tooLong;
        report(label, nullptr,
               "longer than " + std::to_string(options_.maxLineLength) +
                   " bytes (--max-line), skipped");
    }

    // --rewrite: bytes of a line that is written back as it came.
    void passThroughBytes(const std::string& bytes) {
        out_.buffer() += bytes;
        out_.written();
    }
    void passedThrough() { ++counts_.passedThrough; }

    const Counts& counts() const { return counts_; }

  private:
    // The first offset where FORMAT matches (only offset 0 without --search).
    bool find(const char* line, Match& match) const {
        for (const char* at = line;; ++at) {
            if (at == line || starts_.mayStartAt(*at)) {
                match.t = start_;
                if (const char* end =
                        DateParser::windowsStrptime(at, options_.format.c_str(), &match.t)) {
                    match.begin = at;
                    match.end = end;
                    return true;
                }
            }
            if (!options_.search || *at == '\0') return false;
        }
    }

    // A line that does not pass: written back as it came under --rewrite,
    // else a failure.
    void reject(InputLabel label, const std::string& input, const char* lineEnd,
                const std::string& why) {
        if (options_.rewrite) {
            passThrough(input, lineEnd);
        } else {
            fail(label, &input, why);
        }
    }

    void passThrough(const std::string& input, const char* lineEnd) {
        ++counts_.passedThrough;
        out_.buffer() += input;
        out_.buffer() += lineEnd;
        out_.written();
    }

    void fail(InputLabel label, const std::string* input, const std::string& why) {
        ++counts_.failed;
        report(label, input, why);
    }

    void report(InputLabel label, const std::string* input, const std::string& why) {
        if (options_.json) {
            appendJsonError(out_.buffer(), label, why);
            out_.written();
        }
        if (options_.quiet) return;
        // Results already parsed go out first, so a shared terminal shows them in order.
        out_.flush();
        std::string message = "parse-date: ";
        appendMessageLabel(message, label);
        message += ": ";
        if (input != nullptr) {
            appendQuoted(message, input->data(), input->size(), quotedLimit);
            message += ' ';
        }
        message += why;
        message += '\n';
        writeMessage(message);
    }

    const Options& options_;
    const ParsedFormat& format_;
    OutputSink& out_;
    MatchStarts starts_;
    tm start_{};
    FormatFields stored_;
    bool dateFromDayOfYear_ = false;
    Counts counts_;
};

int printText(const char* text) {
    OutputSink out(stdout);
    out.buffer() = text;
    return out.flush() ? allParsed : reportWriteError();
}

// A file's name in a message: quoted, escaped and cut, as input is.
std::string quotedName(const std::string& name) {
    std::string quoted;
    appendQuoted(quoted, name.data(), name.size(), 200);
    return quoted;
}

// How reading one stream ended: to its end, cut short by a read error (the
// other files are still read), or so that the run must stop (memory).
enum class StreamEnd { read, unreadable, stopRun };

// The lines of one stream, `file` as given to -f (null: standard input
// without -f).
StreamEnd readLines(Runner& runner, OutputSink& out, const Options& options, std::FILE* in,
                    const std::string* file) {
    LineReader lines(in, options.maxLineLength, options.rewrite);
    std::string line;
    std::string piece;
    unsigned long number = 0;
    try {
        while (!out.failed()) {
            const LineReader::Result result = lines.next(line);
            if (result == LineReader::Result::end) break;
            if (result == LineReader::Result::error) {
                const int error = errno;
                out.flush();
                writeMessage("parse-date: cannot read " +
                             quotedName(file != nullptr ? *file : "standard input") + ": " +
                             std::strerror(error) + "\n");
                return StreamEnd::unreadable;
            }
            const InputLabel where{file, "line", ++number};
            if (number == 1 && options.rewrite && lines.hadByteOrderMark()) {
                runner.passThroughBytes("\xEF\xBB\xBF");
            }
            if (result == LineReader::Result::line) {
                runner.parse(where, line, lines.lineEnd());
            } else if (options.rewrite) {
                // Too long to look at, but nothing of a rewritten log is lost.
                runner.passThroughBytes(line);
                while (lines.nextPiece(piece)) {
                    runner.passThroughBytes(piece);
                }
                runner.passThroughBytes(lines.lineEnd());
                runner.passedThrough();
            } else {
                runner.tooLong(where);
            }
        }
    } catch (const std::bad_alloc&) {
        // Whatever was parsed before still goes out.
        line = std::string();
        piece = std::string();
        out.flush();
        std::string message = "parse-date: ";
        appendMessageLabel(message, {file, "line", number + 1});
        writeMessage(message + ": out of memory\n");
        return StreamEnd::stopRun;
    }
    return StreamEnd::read;
}

int run(const Options& options, const ParsedFormat& format) {
    OutputSink out(stdout);
    Runner runner(options, format, out);
    StreamEnd end = StreamEnd::read;
    bool someFileUnread = false;
    if (!options.inputs.empty()) {
        unsigned long number = 0;
        for (const std::string& input : options.inputs) {
            runner.parse({nullptr, "input", ++number}, input, "\n");
            if (out.failed()) break;
        }
    } else if (options.files.empty()) {
        end = readLines(runner, out, options, stdin, nullptr);
        someFileUnread = end == StreamEnd::unreadable;
    } else {
        for (const std::string& file : options.files) {
            if (file == "-") {
                end = readLines(runner, out, options, stdin, &file);
            } else if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
                end = readLines(runner, out, options, in, &file);
                // Read errors were seen by the reader; closing a read-only
                // stream reports nothing more.
                static_cast<void>(std::fclose(in));
            } else {
                const int error = errno;
                out.flush();
                writeMessage("parse-date: cannot open " + quotedName(file) + ": " +
                             std::strerror(error) + "\n");
                someFileUnread = true;
                continue;
            }
            someFileUnread = someFileUnread || end == StreamEnd::unreadable;
            if (end == StreamEnd::stopRun || out.failed()) break;
        }
    }
    if (!out.flush()) {
        return reportWriteError();
    }
    const Counts& counts = runner.counts();
    if (options.quiet && counts.failed + counts.tooLong + counts.passedThrough != 0) {
        writeMessage("parse-date: " + std::to_string(counts.parsed) + " parsed, " +
                     std::to_string(counts.failed) + " failed, " + std::to_string(counts.tooLong) +
                     " too long, " + std::to_string(counts.passedThrough) + " passed through\n");
    }
    if (end == StreamEnd::stopRun || someFileUnread) return ioError;
    return counts.failed + counts.tooLong != 0 ? someFailed : allParsed;
}

int usage(const std::string& error) {
    writeMessage("parse-date: " + error + "; " + usageLine + "\n");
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
        writeMessage("parse-date: " + format.error + " (see parse-date --help)\n");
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
    // Where it cannot be ignored, a closed pipe ends the run at once instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
    try {
        return parse_date::runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        parse_date::writeMessage("parse-date: out of memory\n");
        return parse_date::ioError;
    }
}
