#include "follow_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <new>
#include <string>

#include "file_watch.h"
#include "followed_input.h"
#include "format_detection.h"
#include "input_run.h"
#include "messages.h"
#include "platform_io.h"
#include "record_key.h"

namespace parse_date {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t readChunk = std::size_t{1} << 16;
// What one input may hand over in one look before the others have theirs:
// a large file at the start does not hold up the rest.
constexpr std::size_t lookLimit = std::size_t{1} << 20;
// What one input's records waiting to go out may hold before it is read no
// further until the others catch up: files that already hold a lot when
// the run starts are merged as --merge merges them, in bounded memory.
constexpr std::size_t holdLimit = std::size_t{1} << 21;
// After a stop, how many looks may still read what has come.
constexpr int finalLooks = 16;
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

struct HeldRecord {
    RecordKey key;
    Clock::time_point due; // when it goes out, whatever else comes
    std::string bytes;
};

struct Followed {
    explicit Followed(const std::string* file) : input(file), sink(nullptr) {}

    FollowedInput input;
    std::shared_ptr<const InputFormats> formats; // -F auto, once found
    bool dropped = false;                        // -F auto found nothing: no longer read
    OutputSink sink;                             // what the last line made
    std::unique_ptr<LineProcessor> processor;
    std::string pending; // bytes read after the last whole line
    std::size_t scanned = 0;
    bool streamStart = true; // a byte-order mark may come
    bool inLongLine = false;
    std::string line;
    unsigned long number = 0;
    // This input's records, in the order read, waiting to go out.
    std::deque<HeldRecord> held;
    bool recordOpen = false; // held.back() takes the lines that follow it
    bool anyRecord = false;
    std::string leading; // lines before the first record, waiting for it
    std::size_t heldBytes = 0;
    // More is there to read now than a look reads: what the file held
    // before it was followed, or what came faster than the looks.
    bool backlog = false;
    bool everOpen = false; // read at some time: one never read ends the run with status 3
};

class Follow {
  public:
    Follow(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
           const Window& window, OutputSink& out)
        : options_(options), plans_(plans), zones_(zones), window_(window), out_(out),
          delay_(std::chrono::milliseconds(options.followDelayMilliseconds)) {}

    int run();

  private:
    // False when the run cannot go on: no file can be opened any more.
    bool start(Followed& f);
    void look(Followed& f);
    bool readAll(Followed& f);
    void takeLines(Followed& f, bool atEnd);
    bool detect(Followed& f, bool atEnd);
    void takeLine(Followed& f, std::string& line, const char* lineEnd);
    void hold(Followed& f, bool startedRecord);
    void endStream(Followed& f);
    void release(bool all);
    bool releaseBehindBacklog();
    void send(Followed& f);
    int nextWait() const;
    void notice(const std::string& message);

    const Options& options_;
    const std::vector<FormatPlan>& plans_;
    ZonePlacement& zones_;
    const Window& window_;
    OutputSink& out_;
    Clock::duration delay_;
    bool merged_ = false;
    std::vector<std::unique_ptr<Followed>> inputs_;
    std::shared_ptr<const InputFormats> lastFormats_; // -F auto: the last input's, to share
    FileWatch watch_;
    bool busy_ = false; // an input has more to read now: no wait
    bool sentAny_ = false;
    RecordKey latestSent_;
    unsigned long long late_ = 0;
    bool inputLost_ = false;
    bool someUndetected_ = false;
};

void Follow::notice(const std::string& message) {
    // What is due goes out first, so that a shared terminal shows the
    // notice where it happened.
    release(false);
    out_.flush();
    writeMessage("parse-date: " + message + "\n");
}

bool Follow::start(Followed& f) {
    const std::string name = quotedName(f.input.name());
    std::string error;
    if (!f.input.open(error)) {
        // Out of descriptors is no missing file: following the name would
        // wait for what can never be opened.
        if (errno == EMFILE || errno == ENFILE) {
            writeMessage("parse-date: cannot follow " + std::to_string(options_.files.size()) +
                         " files: opening " + name + " (file " + std::to_string(inputs_.size()) +
                         ") failed: " + error +
                         " (the limit of open files, ulimit -n); follow fewer at once, or "
                         "--merge them\n");
            return false;
        }
        notice("cannot open " + name + ": " + error + "; following the name");
    }
    f.everOpen = f.input.isOpen();
    if (f.input.named()) watch_.watchFileNamed(*f.input.file());
    if (!options_.autoFormats) {
        f.processor.reset(new LineProcessor(options_, plans_, zones_, window_, f.sink));
        f.processor->usePrefix(linePrefix(options_, f.input.name()));
    }
    return true;
}

void Follow::endStream(Followed& f) {
    if (!f.processor) return;
    f.processor->endOfStream();
    // A last line without a newline must not run into what comes next.
    if (f.processor->lastLineUnended()) {
        f.sink.buffer() += '\n';
        hold(f, false);
        f.processor->startNewOutput();
    }
    f.streamStart = true;
}

// Hands over what the processor made of a line: a new record waits its
// turn; the lines after a record go with it, or straight out once it has
// gone.
void Follow::hold(Followed& f, bool startedRecord) {
    std::string& bytes = f.sink.buffer();
    if (startedRecord) f.recordOpen = false;
    if (bytes.empty()) return;
    if (startedRecord) {
        HeldRecord record{keyOf(f.processor->recordInstant()), Clock::now() + delay_, {}};
        record.bytes.swap(f.leading);
        record.bytes += bytes;
        f.heldBytes += record.bytes.size();
        f.held.push_back(std::move(record));
        f.recordOpen = true;
        f.anyRecord = true;
    } else if (f.recordOpen) {
        f.held.back().bytes += bytes;
        f.heldBytes += bytes.size();
    } else if (!f.anyRecord) {
        f.leading += bytes;
    } else {
        out_.buffer() += bytes;
    }
    bytes.clear();
}

void Follow::takeLine(Followed& f, std::string& line, const char* lineEnd) {
    f.processor->parse({f.input.file(), "line", ++f.number}, line, lineEnd);
    hold(f, f.processor->startedRecord());
}

// -F auto: the FORMATs are found in the first lines that came.
bool Follow::detect(Followed& f, bool atEnd) {
    std::size_t end = f.pending.rfind('\n');
    if (end == std::string::npos) {
        if (!atEnd || f.pending.empty()) return false;
        end = f.pending.size();
    }
    std::string head = f.pending.substr(0, std::min(end + 1, detectionBytes));
    std::string error;
    f.formats = lastFormats_;
    if (!detectInputFormats(options_, head, f.input.name(), f.formats, error)) {
        notice(error);
        someUndetected_ = true;
        f.dropped = true;
        f.pending.clear();
        return false;
    }
    lastFormats_ = f.formats;
    f.processor.reset(
        new LineProcessor(f.formats->options, f.formats->plans, zones_, window_, f.sink));
    f.processor->usePrefix(linePrefix(options_, f.input.name()));
    f.processor->useReferenceTime(f.input.modifiedTime(f.processor->runTime()));
    return true;
}

// The whole lines read so far; at the end of a stream (standard input
// closed, the file replaced or cut, the run stopped) the rest as a last
// line.
void Follow::takeLines(Followed& f, bool atEnd) {
    if (f.dropped) return;
    if (!f.processor && !detect(f, atEnd)) return;
    std::string& pending = f.pending;
    if (f.streamStart && (pending.size() >= 3 || atEnd)) {
        if (pending.compare(0, 3, byteOrderMark) == 0) {
            if (options_.rewrite) {
                f.processor->passThroughBytes(byteOrderMark, 3);
                hold(f, false);
            }
            pending.erase(0, 3);
            f.scanned = 0;
        }
        f.streamStart = pending.empty() && !atEnd;
    }
    LineProcessor& processor = *f.processor;
    std::size_t start = 0;
    std::size_t from = f.scanned;
    for (;;) {
        const std::size_t end = pending.find('\n', from);
        if (end == std::string::npos) break;
        if (f.inLongLine) {
            if (options_.rewrite) {
                processor.passThroughBytes(pending.data() + start, end - start);
                processor.tooLongPassedThrough("\n");
                hold(f, false);
            }
            f.inLongLine = false;
        } else {
            f.line.assign(pending, start, end - start);
            const char* lineEnd = "\n";
            if (!f.line.empty() && f.line.back() == '\r') {
                f.line.pop_back();
                lineEnd = "\r\n";
            }
            takeLine(f, f.line, lineEnd);
        }
        start = from = end + 1;
    }
    const std::size_t rest = pending.size() - start;
    if (f.inLongLine) {
        if (options_.rewrite) {
            processor.passThroughBytes(pending.data() + start, rest);
            if (atEnd) processor.tooLongPassedThrough("");
            hold(f, false);
        }
        start = pending.size();
        f.inLongLine = !atEnd;
    } else if (rest > options_.maxLineLength) {
        // Too long to look at, but nothing of a rewritten log is lost.
        if (options_.rewrite) {
            processor.passThroughBytes(pending.data() + start, rest);
            if (atEnd) processor.tooLongPassedThrough("");
        } else {
            processor.tooLong({f.input.file(), "line", ++f.number});
        }
        hold(f, false);
        start = pending.size();
        f.inLongLine = !atEnd;
    } else if (atEnd && rest != 0) {
        f.line.assign(pending, start, rest);
        const char* lineEnd = "";
        if (f.line.back() == '\r') {
            f.line.pop_back();
            lineEnd = "\r";
        }
        takeLine(f, f.line, lineEnd);
        start = pending.size();
    }
    pending.erase(0, start);
    f.scanned = pending.size();
    if (atEnd) endStream(f);
}

// Reads what has come, up to the limit of a look. False once the input
// cannot go on (standard input ended, a read failed).
bool Follow::readAll(Followed& f) {
    if (f.heldBytes > holdLimit) {
        f.backlog = true;
        busy_ = true;
        return true;
    }
    f.backlog = false;
    std::size_t taken = 0;
    std::string error;
    while (taken < lookLimit) {
        const std::size_t before = f.pending.size();
        const FollowedInput::Read read = f.input.read(f.pending, readChunk, error);
        if (read == FollowedInput::Read::some) {
            taken += f.pending.size() - before;
            takeLines(f, false);
            continue;
        }
        if (read == FollowedInput::Read::none) return true;
        takeLines(f, true);
        if (read == FollowedInput::Read::failed) {
            if (f.processor) {
                f.processor->reportStream(f.input.file(), "read", error.c_str());
                hold(f, false);
            } else {
                notice("cannot read " + quotedName(f.input.name()) + ": " + error);
            }
            inputLost_ = true;
        }
        return false;
    }
    f.backlog = true;
    busy_ = true;
    return true;
}

void Follow::look(Followed& f) {
    if (f.dropped || f.input.ended()) return;
    f.everOpen = f.everOpen || f.input.isOpen();
    const std::string name = quotedName(f.input.name());
    if (f.input.rewoundAfterTruncation()) {
        takeLines(f, true);
        notice(name + " was truncated; reading it from its start");
    }
    if (f.input.isOpen() && !readAll(f)) return;
    std::string error;
    using Change = FollowedInput::Change;
    switch (f.input.checkName(error)) {
    case Change::none:
        return;
    case Change::gone:
        notice(name + " is gone; following the name");
        return;
    case Change::directory:
        notice(name + " is now a directory; following the name");
        return;
    case Change::unreadable:
        notice("cannot open " + name + ": " + error + "; following the name");
        return;
    case Change::replaced:
        takeLines(f, true);
        notice(name + " was replaced; following the new file");
        break;
    case Change::appeared:
        takeLines(f, true);
        notice(name + " has appeared; following it");
        break;
    }
    if (f.processor) f.processor->useReferenceTime(f.input.modifiedTime(f.processor->runTime()));
    readAll(f);
}

// Sends the records that are due, and every record of other inputs that
// goes before one of them: the earliest first, of equal ones the input
// given first, each input's own in the order it wrote them.
void Follow::release(bool all) {
    if (!all && releaseBehindBacklog()) return;
    const Clock::time_point now = Clock::now();
    bool anyDue = false;
    RecordKey bound;
    for (const auto& f : inputs_) {
        for (const HeldRecord& record : f->held) {
            if (!all && now < record.due) break;
            if (!anyDue || bound < record.key) bound = record.key;
            anyDue = true;
        }
    }
    if (!anyDue) return;
    for (;;) {
        Followed* next = nullptr;
        for (const auto& f : inputs_) {
            if (!f->held.empty() &&
                (next == nullptr || f->held.front().key < next->held.front().key))
                next = f.get();
        }
        if (next == nullptr) break;
        HeldRecord& record = next->held.front();
        if (!all && now < record.due && bound < record.key) break;
        send(*next);
    }
}

// While inputs still hold more than the looks have read, their records
// come out as --merge merges them, not after the hold-back: the earliest of
// each input's next record, as long as every such input has one read.
// False when none is behind.
bool Follow::releaseBehindBacklog() {
    bool behind = false;
    for (const auto& f : inputs_)
        behind = behind || f->backlog;
    if (!behind) return false;
    for (;;) {
        Followed* next = nullptr;
        for (const auto& f : inputs_) {
            if (f->held.empty()) {
                if (f->backlog) return true; // its next record is still to be read
                continue;
            }
            if (next == nullptr || f->held.front().key < next->held.front().key) next = f.get();
        }
        if (next == nullptr) return true;
        send(*next);
    }
}

void Follow::send(Followed& f) {
    HeldRecord& record = f.held.front();
    if (merged_ && sentAny_ && record.key < latestSent_) ++late_;
    if (!sentAny_ || latestSent_ < record.key) latestSent_ = record.key;
    sentAny_ = true;
    out_.buffer() += record.bytes;
    out_.written();
    f.heldBytes -= record.bytes.size();
    f.held.pop_front();
    if (f.held.empty()) f.recordOpen = false;
}

int Follow::nextWait() const {
    if (busy_) return 0;
    int wait = watch_.longestWait();
    const Clock::time_point now = Clock::now();
    for (const auto& f : inputs_) {
        if (f->held.empty()) continue;
        const auto until =
            std::chrono::duration_cast<std::chrono::milliseconds>(f->held.front().due - now);
        wait = std::min(wait, static_cast<int>(std::max<long long>(0, until.count() + 1)));
    }
    return wait;
}

int Follow::run() {
    raiseOpenFileLimit();
    bool stopped = false;
    try {
        for (const std::string* file : inputFiles(options_.files)) {
            inputs_.emplace_back(new Followed(file));
            if (!start(*inputs_.back())) return ioError;
        }
        merged_ = inputs_.size() > 1;
        if (!merged_) delay_ = Clock::duration::zero();
        for (const auto& f : inputs_) {
            if (f->processor) {
                f->processor->useReferenceTime(f->input.modifiedTime(f->processor->runTime()));
            }
        }
        for (;;) {
            busy_ = false;
            bool anyLeft = false;
            bool watchInput = false;
            for (const auto& f : inputs_) {
                look(*f);
                anyLeft = anyLeft || (!f->input.ended() && !f->dropped);
                watchInput = watchInput || f->input.waitsForBytes();
                // Lines before a first record wait for it within one look.
                if (!f->leading.empty()) {
                    out_.buffer() += f->leading;
                    f->leading.clear();
                }
            }
            release(false);
            if (!out_.flush() || watch_.stopped() || !anyLeft) break;
            watch_.watchStandardInput(watchInput);
            watch_.wait(nextWait());
        }
        // What came before the stop still goes out, a line being written
        // included.
        if (!out_.failed()) {
            // A writer faster than the reading does not hold the end off.
            for (int looks = 0; looks < finalLooks && (looks == 0 || busy_) && !out_.failed();
                 ++looks) {
                busy_ = false;
                for (const auto& f : inputs_)
                    look(*f);
            }
            for (const auto& f : inputs_) {
                if (f->dropped || f->input.ended()) continue;
                takeLines(*f, true);
                out_.buffer() += f->leading;
            }
            release(true);
        }
    } catch (const std::bad_alloc&) {
        out_.flush();
        writeMessage("parse-date: out of memory while following\n");
        stopped = true;
    }
    if (!out_.flush()) return reportWriteError();
    Counts counts;
    for (const auto& f : inputs_) {
        if (f->processor) counts += f->processor->counts();
        // A name that never came to be read is an input lost, as for a run
        // without --follow.
        f->everOpen = f->everOpen || f->input.isOpen();
        if (!f->everOpen) inputLost_ = true;
    }
    return finalStatus(options_, counts, late_, inputLost_ || stopped, someUndetected_);
}

} // namespace

int runFollow(const Options& options, const std::vector<FormatPlan>& plans, ZonePlacement& zones,
              const Window& window, OutputSink& out) {
    return Follow(options, plans, zones, window, out).run();
}

} // namespace parse_date
