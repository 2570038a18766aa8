/*
 * Reads the inputs of a run from start to end and turns what happened into the exit status.
 * runInputs() hands detection, following and merging to their own functions; otherwise one
 * LineProcessor and one OutputSink serve the inputs in turn, so the counts add up over the run.
 * For a file it sets formats, prefix and reference time first, then readLines() moves lines from a
 * LineReader to the processor, in blocks where it can and otherwise through handOver(). Output is
 * flushed before a message written here about an input. finalStatus() weighs the counts and flags
 * at the end.
 */
#include "input_run.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "follow_run.h"
#include "format_detection.h"
#include "in_place_file.h"
#include "input_source.h"
#include "line_processor.h"
#include "line_reader.h"
#include "messages.h"
#include "output_sink.h"
#include "platform_io.h"
#include "record_merge.h"

namespace parse_date {
namespace {

// The array has a fourth byte, the terminating zero, so its length is given as 3 where it is
// written.
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// How reading one stream ended: to its end, cut short by a read error (the
// other files are still read), or so that the run must stop (memory).
enum class StreamEnd { read, unreadable, stopRun };

// The lines of one stream, `file` as given to -f (null: standard input
// without -f).
StreamEnd readLines(LineProcessor& processor, OutputSink& out, const Options& options,
                    InputStream& input, const std::string* file) {
    LineReader lines(input, options.maxLineLength, options.rewrite);
    std::string line;
    std::string piece;
    unsigned long number = 0;
    // --rewrite writes the mark back before the first line, or alone.
    bool markPending = options.rewrite;
    try {
        // A failed sink ends the loop as the end of input does, and the result is then `read` too:
        // callers must ask the sink itself whether the text went out.
        while (!out.failed()) {
            // Whole lines already read that the plain run's way takes go
            // from the reader's buffer at once.
            if (processor.takesPlainLines()) {
                // Nothing taken means the buffer holds no line for this way, so control falls
                // through to next(), which takes one line or meets the end. Looping again instead
                // would see the same bytes for ever.
                std::size_t available = 0;
                const char* const buffered = lines.buffered(available);
                const std::size_t taken = processor.plainLines(buffered, available, number);
                if (taken != 0) {
                    lines.took(taken);
                    continue;
                }
            }
            const LineReader::Result result = lines.next(line);
            // Asked only after the first next(), and before the test for the end, so that an input
            // holding nothing but the mark gets it back.
            if (markPending && lines.hadByteOrderMark()) {
                processor.passThroughBytes(byteOrderMark, 3);
            }
            markPending = false;
            if (result == LineReader::Result::end) break;
            if (result == LineReader::Result::error) {
                processor.reportStream(file, "read", input.error().c_str());
                processor.endOfStream();
                return StreamEnd::unreadable;
            }
            // The number goes up for a line too long as well, so later messages still name the
            // right line; the end and a read error have left the loop before this.
            handOver(processor, lines, result, line, piece, {file, "line", ++number},
                     options.rewrite);
        }
    } catch (const std::bad_alloc&) {
        // Whatever was parsed before still goes out.
        line = std::string();
        // Emptying both strings gives their memory back before the flush and the message, which
        // need some themselves.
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
    // Declared before the stream and the sink that use its descriptor and FILE, so it is destroyed
    // after them. A return without a successful commit() leaves its destructor to remove the
    // temporary file.
    InPlaceFile edit;
    std::string error;
    if (!edit.open(file, error)) {
        writeMessage("parse-date: cannot rewrite " + quotedName(file) + " in place: " + error +
                     "\n");
        return false;
    }
    InputStream input(edit.input());
    if (input.compressed()) {
        writeMessage("parse-date: cannot rewrite " + quotedName(file) +
                     " in place: it is compressed (" + input.compression() + ")\n");
        return false;
    }
    OutputSink fileOut(edit.output());
    long long written = 0;
    processor.useReferenceTime(modifiedTime(edit.input(), written) ? written : processor.runTime());
    processor.useOutput(fileOut);
    end = readLines(processor, fileOut, options, input, &file);
    // The processor must leave `fileOut` before any return below, since that sink ends with this
    // function.
    processor.useOutput(out);
    processor.startNewOutput();
    if (end != StreamEnd::read) return false; // the reader said why
    // The sink's own buffer has to reach the FILE before commit(), which flushes and closes only
    // the FILE. When this flush fails commit() is not called, so a text cut short never replaces
    // the original.
    if (!fileOut.flush()) {
        error = std::strerror(fileOut.error());
    } else if (edit.commit(options.backupSuffix, error)) {
        return true;
    }
    writeMessage("parse-date: cannot rewrite " + quotedName(file) + " in place: " + error + "\n");
    return false;
}

// --detect: what fits each input, on standard output; 1 when nothing
// fits one of them, 3 when one cannot be read.
int detectInputs(const Options& options) {
    OutputSink out(stdout, options.lineBuffered);
    // The worse status stays: with inputs that fit nothing, cannot be opened and fit nothing
    // again, it goes someFailed, ioError, ioError.
    int status = allParsed;
    for (const std::string* file : inputFiles(options.files)) {
        if (out.failed()) break;
        InputSource source(file);
        std::string error;
        if (!source.open(error)) {
            reportInputError(out, "open", source, error);
            status = ioError;
            continue;
        }
        const std::string head = detectionText(source.stream());
        // detectionText() returns only text, so a read error has to be asked of the stream; a head
        // cut short by one is not judged.
        if (!source.stream().error().empty()) {
            reportInputError(out, "read", source, source.stream().error());
            status = ioError;
            continue;
        }
        const Detection detection = detectFormats(head, options);
        // False has more than one meaning. When the lines cannot decide, the buffer already says
        // so, and whyNone() is left for the case where nothing was printed. The status is
        // someFailed in either case.
        if (!describeDetection(detection, source.name(), out.buffer())) {
            if (!detection.undecided && detection.refused.empty()) {
                out.flush();
                writeMessage("parse-date: " + whyNone(detection, source.name()) + "\n");
            }
            if (status == allParsed) status = someFailed;
        }
        out.written();
    }
    if (!out.flush()) return reportWriteError();
    return status;
}

} // namespace

int runInputs(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
              const Window& window) {
    if (options.detect) return detectInputs(options);
    OutputSink out(stdout, options.lineBuffered);
    if (options.follow) return runFollow(options, plans, zones, window, out);
    // A histogram counts into a map ordered by time, so it needs no merged input and takes the
    // plain way below.
    if (options.merge && !options.histogram()) {
        return runMerge(options, plans, zones, window, out);
    }
    LineProcessor processor(options, plans, zones, window, out);
    // Built even when not asked for: the constructor only stores its arguments, and no record is
    // counted without countInto().
    Histogram histogram(options.histogramSeconds, zones);
    if (options.histogram()) processor.countInto(histogram);
    StreamEnd end = StreamEnd::read;
    bool someFileUnread = false;
    bool someUndetected = false;
    if (!options.inputs.empty()) {
        unsigned long number = 0;
        for (const std::string& input : options.inputs) {
            processor.parseInput({nullptr, "input", ++number}, input);
            if (out.failed()) break;
        }
    } else {
        std::shared_ptr<const InputFormats> lastDetected; // -F auto: shared by inputs alike
        for (const std::string* file : inputFiles(options.files)) {
            if (options.inPlace && file != nullptr) { // -i comes with -f
                // The call stands left of the || on purpose: the other way round, one failed file
                // would keep all later ones from being rewritten.
                someFileUnread =
                    !rewriteInPlace(processor, out, options, *file, end) || someFileUnread;
                if (end == StreamEnd::stopRun || out.failed()) break;
                continue;
            }
            InputSource source(file);
            std::string error;
            if (!source.open(error)) {
                processor.reportStream(file, "open", error.c_str());
                someFileUnread = true;
                continue;
            }
            // A copy, so that a failed detection leaves `lastDetected` as it was for the next
            // input. Without -F auto it stays null, and the formats are not reset below.
            std::shared_ptr<const InputFormats> detected = lastDetected;
            if (options.autoFormats) {
                if (!detectInputFormats(options, source.stream(), source.name(), detected, error)) {
                    out.flush();
                    writeMessage("parse-date: " + error + "\n");
                    someUndetected = true;
                    continue;
                }
                // The plans refer to strings in the detected options, so `detected` must hold both
                // until the processor is given the run's own again.
                processor.useFormats(detected->options, detected->plans);
                lastDetected = detected;
            }
            processor.usePrefix(linePrefix(options, source));
            processor.useReferenceTime(source.referenceTime(processor.runTime()));
            end = readLines(processor, out, options, source.stream(), file);
            // The detected formats end with this input; the processor must
            // not point at them when it reports the next one.
            if (detected) processor.useFormats(options, plans);
            // Only `unreadable` is noted here; `stopRun` ends the loop and is added in the call of
            // finalStatus().
            someFileUnread = someFileUnread || end == StreamEnd::unreadable;
            if (end == StreamEnd::stopRun || out.failed()) break;
        }
    }
    // Written once all inputs are read, as the rows and the scale of the bars depend on every
    // count. Files that could not be read do not prevent it; running out of memory does. Zero
    // columns, when output is no terminal, means no bars.
    if (options.histogram() && !out.failed() && end != StreamEnd::stopRun) {
        std::string error;
        if (!histogram.write(out, options, standardOutputIsTerminal() ? terminalColumns() : 0,
                             error)) {
            out.flush();
            writeMessage("parse-date: " + error + "\n");
            // Shares the flag of failed detection, which makes the status someFailed.
            someUndetected = true;
        }
    }
    if (!out.flush()) {
        return reportWriteError();
    }
    return finalStatus(options, processor.counts(), 0, end == StreamEnd::stopRun || someFileUnread,
                       someUndetected);
}

// Expects `result` to be a line or one too long: end and error would be taken for too long, so
// readLines() deals with them first.
void handOver(LineProcessor& processor, LineReader& lines, LineReader::Result result,
              std::string& line, std::string& piece, InputLabel where, bool rewrite) {
    if (result == LineReader::Result::line) {
        processor.parse(where, line, lines.lineEnd());
    } else if (rewrite) {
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

void reportInputError(OutputSink& out, const char* action, const InputSource& source,
                      const std::string& error) {
    out.flush();
    writeMessage(std::string("parse-date: cannot ") + action + ' ' + quotedName(source.name()) +
                 ": " + error + "\n");
}

std::string linePrefix(const Options& options, const InputSource& source) {
    return linePrefix(options, source.name());
}

// By default a name is shown only when several files are merged. For "a.log" the prefix is
// "a.log:"; JSON output gets none, even under `always`.
std::string linePrefix(const Options& options, const std::string& name) {
    const bool named = options.fileNames == Options::FileNames::always ||
                       (options.fileNames == Options::FileNames::byDefault && options.merge &&
                        options.files.size() > 1);
    return named && !options.json ? name + ":" : std::string();
}

int finalStatus(const Options& options, const Counts& counts, unsigned long long outOfOrder,
                bool inputLost, bool someFailedWhole) {
    // Lines passed through and records out of order bring up the summary but do not change the
    // status below.
    if (options.quiet &&
        (counts.failed + counts.tooLong + counts.passedThrough + outOfOrder != 0)) {
        std::string summary = "parse-date: " + std::to_string(counts.parsed) + " parsed, " +
                              std::to_string(counts.failed) + " failed, " +
                              std::to_string(counts.tooLong) + " too long, " +
                              std::to_string(counts.passedThrough) + " passed through";
        if (outOfOrder != 0) summary += ", " + std::to_string(outOfOrder) + " records out of order";
        writeMessage(summary + "\n");
    }
    if (inputLost) return ioError;
    // Under --rewrite a line too long to look at passes through like any
    // other line without a timestamp: no failure.
    const unsigned long long failures = counts.failed + (options.rewrite ? 0 : counts.tooLong);
    // With 0 failed and 2 too long, the result is someFailed without --rewrite and allParsed with
    // it, unless an input failed as a whole.
    return failures != 0 || someFailedWhole ? someFailed : allParsed;
}

} // namespace parse_date
