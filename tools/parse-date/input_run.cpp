#include "input_run.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "in_place_file.h"
#include "line_processor.h"
#include "line_reader.h"
#include "messages.h"
#include "output_sink.h"
#include "platform_io.h"

namespace parse_date {
namespace {

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// How reading one stream ended: to its end, cut short by a read error (the
// other files are still read), or so that the run must stop (memory).
enum class StreamEnd { read, unreadable, stopRun };

// The lines of one stream, `file` as given to -f (null: standard input
// without -f).
StreamEnd readLines(LineProcessor& processor, OutputSink& out, const Options& options, int fd,
                    const std::string* file) {
    LineReader lines(fd, options.maxLineLength, options.rewrite);
    std::string line;
    std::string piece;
    unsigned long number = 0;
    // --rewrite writes the mark back before the first line, or alone.
    bool markPending = options.rewrite;
    try {
        while (!out.failed()) {
            const LineReader::Result result = lines.next(line);
            if (markPending && lines.hadByteOrderMark()) {
                processor.passThroughBytes(byteOrderMark, 3);
            }
            markPending = false;
            if (result == LineReader::Result::end) break;
            if (result == LineReader::Result::error) {
                processor.reportStream(file, "read", std::strerror(errno));
                processor.endOfStream();
                return StreamEnd::unreadable;
            }
            const InputLabel where{file, "line", ++number};
            if (result == LineReader::Result::line) {
                processor.parse(where, line, lines.lineEnd());
            } else if (options.rewrite) {
                // Too long to look at, but nothing of a rewritten log is lost.
                processor.passThroughBytes(line);
                while (lines.nextPiece(piece)) {
                    processor.passThroughBytes(piece);
                }
                processor.tooLongPassedThrough(lines.lineEnd());
            } else {
                processor.tooLong(where);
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
    processor.endOfStream();
    return StreamEnd::read;
}

// -i: one file rewritten where it is. False when it could not be; the
// file is then as it was.
bool rewriteInPlace(LineProcessor& processor, OutputSink& out, const Options& options,
                    const std::string& file, StreamEnd& end) {
    InPlaceFile edit;
    std::string error;
    if (!edit.open(file, error)) {
        writeMessage("parse-date: cannot rewrite " + quotedName(file) + " in place: " + error +
                     "\n");
        return false;
    }
    OutputSink fileOut(edit.output());
    processor.useOutput(fileOut);
    end = readLines(processor, fileOut, options, edit.input(), &file);
    processor.useOutput(out);
    processor.startNewOutput();
    if (end != StreamEnd::read) return false; // the reader said why
    if (!fileOut.flush()) {
        error = std::strerror(fileOut.error());
    } else if (edit.commit(options.backupSuffix, error)) {
        return true;
    }
    writeMessage("parse-date: cannot rewrite " + quotedName(file) + " in place: " + error + "\n");
    return false;
}

} // namespace

int runInputs(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
              const Window& window) {
    OutputSink out(stdout, options.lineBuffered);
    LineProcessor processor(options, plans, zones, window, out);
    StreamEnd end = StreamEnd::read;
    bool someFileUnread = false;
    if (!options.inputs.empty()) {
        unsigned long number = 0;
        for (const std::string& input : options.inputs) {
            processor.parseInput({nullptr, "input", ++number}, input);
            if (out.failed()) break;
        }
    } else if (options.files.empty()) {
        end = readLines(processor, out, options, standardInput, nullptr);
        someFileUnread = end == StreamEnd::unreadable;
    } else {
        for (const std::string& file : options.files) {
            if (options.inPlace) {
                someFileUnread =
                    !rewriteInPlace(processor, out, options, file, end) || someFileUnread;
            } else if (file == "-") {
                end = readLines(processor, out, options, standardInput, &file);
            } else {
                const int fd = openForReading(file.c_str());
                if (fd == -1) {
                    processor.reportStream(&file, "open", std::strerror(errno));
                    someFileUnread = true;
                    continue;
                }
                end = readLines(processor, out, options, fd, &file);
                closeDescriptor(fd);
            }
            someFileUnread = someFileUnread || end == StreamEnd::unreadable;
            if (end == StreamEnd::stopRun || out.failed()) break;
        }
    }
    if (!out.flush()) {
        return reportWriteError();
    }
    const Counts& counts = processor.counts();
    if (options.quiet && counts.failed + counts.tooLong + counts.passedThrough != 0) {
        writeMessage("parse-date: " + std::to_string(counts.parsed) + " parsed, " +
                     std::to_string(counts.failed) + " failed, " + std::to_string(counts.tooLong) +
                     " too long, " + std::to_string(counts.passedThrough) + " passed through\n");
    }
    if (end == StreamEnd::stopRun || someFileUnread) return ioError;
    // Under --rewrite a line too long to look at passes through like any
    // other line without a timestamp: no failure.
    const unsigned long long failures = counts.failed + (options.rewrite ? 0 : counts.tooLong);
    return failures != 0 ? someFailed : allParsed;
}

} // namespace parse_date
