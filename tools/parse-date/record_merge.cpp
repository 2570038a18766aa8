#include "record_merge.h"

#include <cstdint>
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

namespace parse_date {
namespace {

// Lines before an input's first timestamp wait for it up to this much;
// then they go out as they are, so that a file without one is not held
// whole.
constexpr std::size_t leadingLimit = std::size_t{1} << 20;

// An instant as two numbers that compare at once.
struct Key {
    long long seconds = 0;
    std::uint32_t nanoseconds = 0;

    bool operator<(const Key& other) const {
        return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
    }
};

Key keyOf(const Instant& instant) {
    return {instant.seconds, instant.nanoseconds()};
}

struct MergedInput {
    explicit MergedInput(const std::string* file) : source(file), sink(nullptr) {}

    InputSource source;
    std::unique_ptr<InputFormats> formats; // -F auto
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
    Key readyKey;
    bool started = false; // a record has begun
    // Set by the last line read when it began a record within the window:
    // where that record's bytes begin in the held bytes, and its key.
    bool newRecord = false;
    std::size_t newRecordAt = 0;
    Key newRecordKey;
    bool sentAny = false;
    Key lastSent;
};

class Merge {
  public:
    Merge(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
          const Window& window, OutputSink& out)
        : options_(options), plans_(plans), zones_(zones), window_(window), out_(out) {}

    int run();

  private:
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
    std::vector<std::unique_ptr<MergedInput>> inputs_;
    bool inputLost_ = false;
    bool someUndetected_ = false;
    unsigned long long outOfOrder_ = 0;
};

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
        if (!detectInputFormats(options_, input.source.stream(), input.source.name(), input.formats,
                                error)) {
            out_.flush();
            writeMessage("parse-date: " + error + "\n");
            someUndetected_ = true;
            return false;
        }
        options = &input.formats->options;
        plans = &input.formats->plans;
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
    std::string& held = input.sink.buffer();
    std::string& out = out_.buffer();
    if (input.readyTimed) {
        if (input.sentAny && input.readyKey < input.lastSent) ++outOfOrder_;
        input.sentAny = true;
        input.lastSent = input.readyKey;
    }
    input.ready = false;
    const bool open = input.readyOpen;
    for (;;) {
        out.append(held);
        held.clear();
        out_.written();
        if (!open || input.ended || out_.failed()) return;
        readLine(input);
        if (input.newRecord) {
            out.append(held, 0, input.newRecordAt);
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

int Merge::run() {
    bool stopped = false;
    // Every input is open at once.
    raiseOpenFileLimit();
    try {
        for (const std::string* file : inputFiles(options_.files)) {
            std::unique_ptr<MergedInput> input(new MergedInput(file));
            if (openInput(*input)) inputs_.push_back(std::move(input));
        }
        for (auto& input : inputs_)
            fill(*input);
        // Each input's next record as one key, side by side: an input
        // without a record has none, lines without a timestamp the
        // smallest.
        constexpr Key none{std::numeric_limits<long long>::max(), 0};
        constexpr Key untimed{std::numeric_limits<long long>::min(), 0};
        std::vector<Key> keys(inputs_.size());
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
        writeMessage("parse-date: out of memory while merging\n");
        stopped = true;
    }
    if (!out_.flush()) return reportWriteError();
    Counts counts;
    for (const auto& input : inputs_) {
        const Counts& own = input->processor->counts();
        counts.parsed += own.parsed;
        counts.failed += own.failed;
        counts.tooLong += own.tooLong;
        counts.passedThrough += own.passedThrough;
    }
    return finalStatus(options_, counts, outOfOrder_, inputLost_ || stopped, someUndetected_);
}

} // namespace

int runMerge(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
             const Window& window, OutputSink& out) {
    return Merge(options, plans, zones, window, out).run();
}

} // namespace parse_date
