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

// Sent bytes stay in an input's buffer until there are this many.
constexpr std::size_t sentLimit = std::size_t{1} << 15;

struct MergedInput {
    explicit MergedInput(const std::string* file) : source(file), sink(nullptr) {}

    InputSource source;
    std::unique_ptr<InputFormats> formats; // -F auto
    std::unique_ptr<LineReader> reader;
    OutputSink sink; // the next record, then the one being read
    std::unique_ptr<LineProcessor> processor;
    std::string line;
    std::string piece;
    unsigned long number = 0;
    bool ended = false;
    // A whole record waits in the sink's bytes from `sentEnd` to `readyEnd`
    // (those before were sent, and are dropped now and then, not each time).
    bool ready = false;
    std::size_t sentEnd = 0;
    std::size_t readyEnd = 0;
    bool readyTimed = false; // false for lines that came before any timestamp
    Key readyKey;
    bool started = false; // the record being read has its timestamp
    Instant current;
    bool sentAny = false;
    Key lastSent;

    // The held bytes up to `end` are the next record; `timed` when it has
    // a timestamp (the current one).
    void markReady(std::size_t end, bool timed) {
        ready = true;
        readyEnd = end;
        readyTimed = timed;
        readyKey = keyOf(current);
    }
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
    return true;
}

void Merge::endInput(MergedInput& input) {
    input.ended = true;
    input.processor->endOfStream();
    if (input.sink.buffer().size() != input.sentEnd) {
        input.markReady(input.sink.buffer().size(), input.started);
    }
}

void Merge::readLine(MergedInput& input) {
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
    if (processor.startedRecord()) {
        // The lines before it make the record before it, or go with it
        // when it is the input's first.
        if (input.started && mark != input.sentEnd) input.markReady(mark, true);
        input.started = true;
        input.current = processor.recordInstant();
    } else if (!input.started && held.size() - input.sentEnd > leadingLimit) {
        input.markReady(held.size(), false);
    }
}

void Merge::fill(MergedInput& input) {
    while (!input.ready && !input.ended && !out_.failed())
        readLine(input);
}

void Merge::send(MergedInput& input) {
    std::string& held = input.sink.buffer();
    if (input.readyTimed) {
        if (input.sentAny && input.readyKey < input.lastSent) ++outOfOrder_;
        input.sentAny = true;
        input.lastSent = input.readyKey;
    }
    out_.buffer().append(held, input.sentEnd, input.readyEnd - input.sentEnd);
    input.sentEnd = input.readyEnd;
    if (input.sentEnd == held.size()) {
        held.clear();
        input.sentEnd = 0;
    } else if (input.sentEnd >= sentLimit) {
        held.erase(0, input.sentEnd);
        input.sentEnd = 0;
    }
    input.ready = false;
    out_.written();
}

int Merge::run() {
    bool stopped = false;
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
