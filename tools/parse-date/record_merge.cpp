#include "record_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "format_detection.h"
#include "input_run.h"
#include "input_source.h"
#include "line_reader.h"
#include "messages.h"
#include "platform_io.h"
#include "record_key.h"

namespace parse_date {
namespace {

// Lines before an input's first timestamp wait for it up to this much;
// then they go out as they are, so that a file without one is not held
// whole.
constexpr std::size_t leadingLimit = std::size_t{1} << 20;

// Merged records kept in a scratch file, when there are more inputs than
// can be open at once: each record a header (its key, or none for lines
// without a timestamp) and its bytes as they went out, in frames.
constexpr char timedFrame = 'R';
constexpr char untimedFrame = 'U';
constexpr char dataFrame = 'D';
constexpr std::size_t keyBytes = 12;

void appendNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t readNumber(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Reads a scratch file of merged records back, from its start.
class RunReader {
  public:
    explicit RunReader(std::FILE* file) : file_(file) { std::rewind(file_); }
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;
    ~RunReader() { static_cast<void>(std::fclose(file_)); }

    // The next record's header: false at the end.
    bool nextRecord(bool& timed, RecordKey& key) {
        const int kind = std::getc(file_);
        if (kind == EOF) return false;
        timed = kind == timedFrame;
        if (timed) {
            unsigned char bytes[keyBytes];
            if (std::fread(bytes, 1, keyBytes, file_) != keyBytes) return false;
            key.seconds = static_cast<long long>(readNumber(bytes, 8));
            key.nanoseconds = static_cast<std::uint32_t>(readNumber(bytes + 8, 4));
        }
        return true;
    }

    // The record's next bytes, appended: false once its header or the end
    // of the file comes next.
    bool nextData(std::string& into) {
        const int kind = std::getc(file_);
        if (kind != dataFrame) {
            if (kind != EOF) static_cast<void>(std::ungetc(kind, file_));
            return false;
        }
        unsigned char bytes[4];
        if (std::fread(bytes, 1, 4, file_) != 4) return false;
        const auto length = static_cast<std::size_t>(readNumber(bytes, 4));
        const std::size_t at = into.size();
        into.resize(at + length);
        if (std::fread(&into[at], 1, length, file_) != length) {
            into.resize(at);
            return false;
        }
        return true;
    }

  private:
    std::FILE* file_;
};

// What a merge reads: an input (a file given to -f, or standard input), or
// the records of inputs merged before into a scratch file.
struct MergeSource {
    const std::string* file = nullptr;
    std::FILE* run = nullptr; // owned by the source until it is read
};

struct MergedInput {
    explicit MergedInput(const std::string* file) : source(file), sink(nullptr) {}

    InputSource source;
    std::unique_ptr<RunReader> run;
    std::shared_ptr<const InputFormats> formats; // -F auto
    std::unique_ptr<LineReader> reader;
    OutputSink sink; // what the input's lines made, not yet sent
    std::unique_ptr<LineProcessor> processor;
    std::string line;
    std::string piece;
    unsigned long number = 0;
    bool ended = false;
    // The held bytes start with the input's next record (or, before its
    // first timestamp, lines that waited too long for it): `ready` once its
    // key is known, which is as soon as its timestamp has been read.
    bool ready = false;
    bool readyTimed = false; // false for lines that came before any timestamp
    bool readyOpen = false;  // its continuation lines are still to come
    RecordKey readyKey;
    bool started = false; // a record has begun
    // Set by the last line read when it began a record within the window:
    // where that record's bytes begin in the held bytes, and its key.
    bool newRecord = false;
    std::size_t newRecordAt = 0;
    RecordKey newRecordKey;
    bool sentAny = false;
    RecordKey lastSent;
};

// How one merge went, to be added up over the merges of a run.
struct MergeResult {
    Counts counts;
    unsigned long long outOfOrder = 0;
    bool inputLost = false;
    bool someUndetected = false;
    bool stopped = false; // memory ran short: nothing more is merged
};

class Merge {
  public:
    // Into `out`: standard output, or with `framed` a scratch file that a
    // later merge reads as one of its sources.
    Merge(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
          const Window& window, OutputSink& out, bool framed)
        : options_(options), plans_(plans), zones_(zones), window_(window), out_(out),
          framed_(framed) {}

    MergeResult run(std::vector<MergeSource>& sources);

  private:
    void emit(const char* bytes, std::size_t length);
    void emit(const std::string& bytes) { emit(bytes.data(), bytes.size()); }
    bool openInput(MergedInput& input);
    void fill(MergedInput& input);
    void readLine(MergedInput& input);
    void endInput(MergedInput& input);
    void send(MergedInput& input);

    const Options& options_;
    const std::vector<FormatPlan>& plans_;
    ZonePlacement& zones_;
    const Window& window_;
    OutputSink& out_;
    bool framed_;
    std::vector<std::unique_ptr<MergedInput>> inputs_;
    std::shared_ptr<const InputFormats> lastFormats_; // -F auto: the last input's, to share
    bool inputLost_ = false;
    // The input and line last read, for a message when memory runs out.
    const MergedInput* reading_ = nullptr;
    unsigned long readingLine_ = 0;
    bool someUndetected_ = false;
    unsigned long long outOfOrder_ = 0;
};

void Merge::emit(const char* bytes, std::size_t length) {
    if (length == 0) return;
    std::string& out = out_.buffer();
    if (framed_) {
        out += dataFrame;
        appendNumber(out, length, 4);
    }
    out.append(bytes, length);
}

bool Merge::openInput(MergedInput& input) {
    std::string error;
    if (!input.source.open(error)) {
        reportInputError(out_, "open", input.source, error);
        inputLost_ = true;
        return false;
    }
    const Options* options = &options_;
    const std::vector<FormatPlan>* plans = &plans_;
    if (options_.autoFormats) {
        input.formats = lastFormats_;
        if (!detectInputFormats(options_, input.source.stream(), input.source.name(), input.formats,
                                error)) {
            out_.flush();
            writeMessage("parse-date: " + error + "\n");
            someUndetected_ = true;
            return false;
        }
        options = &input.formats->options;
        plans = &input.formats->plans;
        lastFormats_ = input.formats;
    }
    input.reader.reset(
        new LineReader(input.source.stream(), options->maxLineLength, options->rewrite));
    input.processor.reset(new LineProcessor(*options, *plans, zones_, window_, input.sink));
    input.processor->usePrefix(linePrefix(options_, input.source));
    input.processor->useReferenceTime(input.source.referenceTime(input.processor->runTime()));
    return true;
}

void Merge::endInput(MergedInput& input) {
    input.ended = true;
    input.processor->endOfStream();
    // A last line without a newline (a log still being written) must not
    // run into the next record, from whichever input that comes.
    if (input.processor->lastLineUnended()) input.sink.buffer() += '\n';
}

void Merge::readLine(MergedInput& input) {
    reading_ = &input;
    readingLine_ = input.number + 1;
    input.newRecord = false;
    LineReader& lines = *input.reader;
    LineProcessor& processor = *input.processor;
    const LineReader::Result result = lines.next(input.line);
    if (result == LineReader::Result::end) {
        endInput(input);
        return;
    }
    if (result == LineReader::Result::error) {
        processor.reportStream(input.source.file(), "read", input.source.stream().error().c_str());
        inputLost_ = true;
        endInput(input);
        return;
    }
    std::string& held = input.sink.buffer();
    const std::size_t mark = held.size();
    handOver(processor, lines, result, input.line, input.piece,
             {input.source.file(), "line", ++input.number}, options_.rewrite);
    // A record outside the window writes nothing, and is no record here.
    if (processor.startedRecord() && held.size() != mark) {
        input.newRecord = true;
        input.newRecordAt = mark;
        input.newRecordKey = keyOf(processor.recordInstant());
    }
}

// Reads until the input's next record is known: its timestamp line read
// (lines before an input's first timestamp go with its first record), or
// the input's end.
void Merge::fill(MergedInput& input) {
    if (input.run) {
        if (input.ready || input.ended) return;
        input.ready = input.run->nextRecord(input.readyTimed, input.readyKey);
        input.ended = !input.ready;
        input.readyOpen = true;
        return;
    }
    std::string& held = input.sink.buffer();
    while (!input.ready && !input.ended && !out_.failed()) {
        readLine(input);
        if (input.newRecord) {
            input.started = true;
            input.ready = true;
            input.readyTimed = true;
            input.readyOpen = true;
            input.readyKey = input.newRecordKey;
        } else if (!input.started && held.size() > leadingLimit) {
            input.ready = true;
            input.readyTimed = false;
            input.readyOpen = false;
        }
    }
    if (!input.ready && input.ended && !held.empty()) {
        input.ready = true;
        input.readyTimed = false;
        input.readyOpen = false;
    }
}

// Sends the input's next record, then its continuation lines as they are
// read, up to the line that begins its next record: however long a record,
// only one line of it is held at a time.
void Merge::send(MergedInput& input) {
    if (framed_) {
        std::string& out = out_.buffer();
        out += input.readyTimed ? timedFrame : untimedFrame;
        if (input.readyTimed) {
            appendNumber(out, static_cast<std::uint64_t>(input.readyKey.seconds), 8);
            appendNumber(out, input.readyKey.nanoseconds, 4);
        }
    }
    input.ready = false;
    if (input.run) {
        // Merged before: any going back in time was counted then.
        std::string& held = input.sink.buffer();
        while (!out_.failed() && input.run->nextData(held)) {
            emit(held);
            held.clear();
            out_.written();
        }
        return;
    }
    std::string& held = input.sink.buffer();
    if (input.readyTimed) {
        if (input.sentAny && input.readyKey < input.lastSent) ++outOfOrder_;
        input.sentAny = true;
        input.lastSent = input.readyKey;
    }
    const bool open = input.readyOpen;
    for (;;) {
        emit(held);
        held.clear();
        out_.written();
        if (!open || input.ended || out_.failed()) return;
        readLine(input);
        if (input.newRecord) {
            emit(held.data(), input.newRecordAt);
            held.erase(0, input.newRecordAt);
            out_.written();
            input.ready = true;
            input.readyTimed = true;
            input.readyOpen = true;
            input.readyKey = input.newRecordKey;
            return;
        }
    }
}

MergeResult Merge::run(std::vector<MergeSource>& sources) {
    MergeResult result;
    try {
        for (MergeSource& source : sources) {
            std::unique_ptr<MergedInput> input(new MergedInput(source.file));
            if (source.run != nullptr) {
                input->run.reset(new RunReader(source.run));
                source.run = nullptr;
            } else if (!openInput(*input)) {
                continue;
            }
            inputs_.push_back(std::move(input));
        }
        for (auto& input : inputs_)
            fill(*input);
        // Each input's next record as one key, side by side: an input
        // without a record has none, lines without a timestamp the
        // smallest.
        constexpr RecordKey none{std::numeric_limits<long long>::max(), 0};
        constexpr RecordKey untimed{std::numeric_limits<long long>::min(), 0};
        std::vector<RecordKey> keys(inputs_.size());
        const auto keyOfInput = [&](const MergedInput& input) {
            return !input.ready ? none : input.readyTimed ? input.readyKey : untimed;
        };
        for (std::size_t i = 0; i < inputs_.size(); ++i)
            keys[i] = keyOfInput(*inputs_[i]);
        while (!out_.failed()) {
            // The earliest; of equal ones, the input given first.
            std::size_t next = 0;
            for (std::size_t i = 1; i < keys.size(); ++i) {
                if (keys[i] < keys[next]) next = i;
            }
            if (keys.empty() || !inputs_[next]->ready) break;
            send(*inputs_[next]);
            fill(*inputs_[next]);
            keys[next] = keyOfInput(*inputs_[next]);
        }
    } catch (const std::bad_alloc&) {
        out_.flush();
        // The line being read when memory ran out, as a run without
        // --merge names it.
        std::string message = "parse-date: ";
        if (reading_ != nullptr) {
            appendMessageLabel(message, {reading_->source.file(), "line", readingLine_});
            message += ": ";
        }
        writeMessage(message + "out of memory while merging\n");
        result.stopped = true;
    }
    for (const auto& input : inputs_) {
        if (input->processor) result.counts += input->processor->counts();
    }
    result.outOfOrder = outOfOrder_;
    result.inputLost = inputLost_;
    result.someUndetected = someUndetected_;
    return result;
}

void addUp(MergeResult& total, const MergeResult& one) {
    total.counts += one.counts;
    total.outOfOrder += one.outOfOrder;
    total.inputLost = total.inputLost || one.inputLost;
    total.someUndetected = total.someUndetected || one.someUndetected;
    total.stopped = total.stopped || one.stopped;
}

// Descriptors kept for what is not an input: standard streams, a scratch
// file being written, the zone database, the C library's own.
constexpr std::size_t otherDescriptors = 8;

// Merges `sources` into a new scratch file, which then stands for them.
bool mergeToScratch(const Options& options, const std::vector<FormatPlan>& plans,
                    ZonePlacement& zones, const Window& window, OutputSink& out,
                    std::vector<MergeSource>& sources, MergeSource& merged, MergeResult& total) {
    std::FILE* scratch = openScratchFile();
    std::string error;
    if (scratch == nullptr) {
        error = std::strerror(errno);
    } else {
        OutputSink runOut(scratch);
        addUp(total, Merge(options, plans, zones, window, runOut, true).run(sources));
        if (runOut.flush()) {
            merged.run = scratch;
            return !total.stopped;
        }
        error = std::strerror(runOut.error());
        static_cast<void>(std::fclose(scratch));
    }
    out.flush();
    writeMessage("parse-date: cannot write a scratch file for the merge: " + error + "\n");
    total.inputLost = true;
    return false;
}

} // namespace

int runMerge(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
             const Window& window, OutputSink& out) {
    raiseOpenFileLimit();
    const std::size_t limit = openFileLimit();
    // At least two inputs a merge, however low the limit.
    const std::size_t room = limit > otherDescriptors + 2 ? limit - otherDescriptors : 2;
    std::vector<MergeSource> pending; // inputs merged so far, in order
    std::vector<const std::string*> files = inputFiles(options.files);
    std::size_t next = 0;
    MergeResult total;
    bool ok = true;
    // More inputs than can be open at once are merged in groups into
    // scratch files first, as sort merges, groups and their files in the
    // order given, so that equal instants still keep it.
    while (ok && pending.size() + (files.size() - next) > room) {
        MergeSource merged;
        if (pending.size() + 2 > room) {
            ok = mergeToScratch(options, plans, zones, window, out, pending, merged, total);
            pending.assign(1, merged);
            continue;
        }
        const std::size_t take = std::min(room - pending.size(), files.size() - next);
        std::vector<MergeSource> group(take);
        for (std::size_t i = 0; i < take; ++i)
            group[i].file = files[next + i];
        next += take;
        ok = mergeToScratch(options, plans, zones, window, out, group, merged, total);
        pending.push_back(merged);
    }
    if (ok) {
        for (; next < files.size(); ++next) {
            MergeSource source;
            source.file = files[next];
            pending.push_back(source);
        }
        addUp(total, Merge(options, plans, zones, window, out, false).run(pending));
    }
    for (MergeSource& source : pending) {
        if (source.run != nullptr) static_cast<void>(std::fclose(source.run));
    }
    if (!out.flush()) return reportWriteError();
    return finalStatus(options, total.counts, total.outOfOrder, total.inputLost || total.stopped,
                       total.someUndetected);
}

} // namespace parse_date
