// What parse-date does with one line or INPUT: find the timestamp, place it
// in time, check it, print it (or the line around it), or report why not.
#ifndef PARSE_DATE_LINE_PROCESSOR_H
#define PARSE_DATE_LINE_PROCESSOR_H

#include <ctime>
#include <string>
#include <vector>

#include "histogram.h"
#include "options.h"
#include "output_plan.h"
#include "output_sink.h"
#include "record_output.h"
#include "run_formats.h"
#include "timestamp_layer.h"
#include "zone_placement.h"

namespace parse_date {

struct Counts {
    unsigned long long parsed = 0;
    unsigned long long failed = 0;
    unsigned long long tooLong = 0;
    unsigned long long passedThrough = 0;

    Counts& operator+=(const Counts& other) {
        parsed += other.parsed;
        failed += other.failed;
        tooLong += other.tooLong;
        passedThrough += other.passedThrough;
        return *this;
    }
};

// --since and --until: the instants a line's timestamp must lie between.
struct Window {
    bool hasSince = false;
    Instant since;
    bool hasUntil = false;
    Instant until;

    bool holds(const Instant& t) const {
        return !(hasSince && t < since) && !(hasUntil && until < t);
    }
};

class LineProcessor {
  public:
    LineProcessor(const Options& options, const std::vector<FormatPlan>& plans,
                  ZonePlacement& zones, const Window& window, OutputSink& out);

    // Where the lines go from now on: -i gives each file a sink of its own.
    void useOutput(OutputSink& out) { out_ = &out; }

    // The FORMATs found for a stream (-F auto), from its first line on;
    // both outlive the processor's use of them.
    void useFormats(const Options& options, const std::vector<FormatPlan>& plans);

    // What begins each output line: -H's "name:".
    void usePrefix(const std::string& prefix) { prefix_ = prefix; }

    // The stream that comes next was last written at `seconds`: a
    // year-less FORMAT without --year takes the year that puts its first
    // timestamp at or before then. Until told, the time of the run.
    void useReferenceTime(long long seconds) { referenceTime_ = seconds; }
    long long runTime() const { return runTime_; }

    // --histogram: records are counted there instead of written.
    void countInto(Histogram& histogram) { histogram_ = &histogram; }

    // Whether the last line parse() took began a record (--merge), and at
    // which instant; out of the window or not.
    bool startedRecord() const { return startedRecord_; }

    // Whether what was last written ends without a newline: the input's
    // last line had none.
    bool lastLineUnended() const { return lastLineUnended_; }
    const Instant& recordInstant() const { return recordInstant_; }

    // One line, its bytes in `line` (changed during the call and restored);
    // `lineEnd` is what followed it, which --rewrite writes back.
    void parse(InputLabel label, std::string& line, const char* lineEnd);

    // The lines at `text` (`available` bytes) that the plain run's way
    // takes, from the first on, each parsed as parse() would parse it; the
    // bytes they took, their newlines included, 0 when it takes none.
    // `number` counts them.
    std::size_t plainLines(const char* text, std::size_t available, unsigned long& number);
    bool takesPlainLines() const { return plainIso_ != nullptr; }

    // An INPUT argument.
    void parseInput(InputLabel label, const std::string& input);

    // A line longer than --max-line, of which only the start is held.
    void tooLong(InputLabel label);

    // --rewrite: bytes of a line that is written back as it came, in pieces;
    // lineEnded() after its last piece.
    void passThroughBytes(const char* bytes, std::size_t length);
    void passThroughBytes(const std::string& bytes) {
        passThroughBytes(bytes.data(), bytes.size());
    }
    void lineEnded(const char* lineEnd);
    // The end of a line longer than --max-line, passed through whole.
    void tooLongPassedThrough(const char* lineEnd);

    // Between streams: under --rewrite, a stream whose last line has no
    // newline is not glued to the next one's first line; the year a
    // timestamp rolls over into, and the record a continuation line
    // belongs to, start afresh.
    void endOfStream();

    // After a file rewritten in place: what follows goes elsewhere.
    void startNewOutput() {
        separateStreams_ = false;
        lastLineUnended_ = false;
    }

    // A file (null: standard input) that could not be opened or read: a
    // message, and a record under --json. `action` is "open" or "read",
    // `error` what the system said.
    void reportStream(const std::string* file, const char* action, const char* error);

    const Counts& counts() const { return counts_; }

  private:
    void noMatch(InputLabel label, std::string& line, const char* lineEnd);
    bool withinYears(const Instant& instant);
    void unplaced(InputLabel label, const std::string& line, const char* lineEnd, const tm& t,
                  const ExtraFields& extra, const std::string& why);
    void writeLine(const std::string& line, const char* lineEnd);
    bool rollYear(const FormatPlan& plan, tm& t, const ExtraFields& extra);
    void print(std::string& out, const tm& t, const Instant& instant, bool placed);
    void reject(InputLabel label, const std::string& line, const char* lineEnd,
                const std::string& why);
    void passThrough(const std::string& line, const char* lineEnd);
    void continuation(const std::string& line, const char* lineEnd);
    void fail(InputLabel label, const std::string* line, const std::string& why);
    void report(InputLabel label, const std::string* line, const std::string& why);
    void startOutputLine();
    bool plainWayOpen() const {
        return plainIso_ != nullptr && prefix_.empty() && histogram_ == nullptr &&
               !separateStreams_ && !midLine_;
    }
    std::size_t plainRoom() const;
    void useShownOffset(int offset, bool utc);
    // ISO 8601 in UTC, --epoch, ISO 8601 in a zone, --output of the fields
    // as read (no weekday, day of the year, %s or zone), any other --output.
    enum class PlainWay { text, epoch, iso, outputAsRead, output };
    PlainWay plainWay() const;
    char* plainLine(const char* text, const tm& t, char* to);
    template <PlainWay way>
    KORVANE_TIMESTAMPS_INLINE char* plainLineAs(const char* text, const tm& t, char* to);
    template <PlainWay way>
    std::size_t plainLinesAs(const char* text, std::size_t available, unsigned long& number);

    const Options* options_;
    const std::vector<FormatPlan>* plans_;
    ZonePlacement& zones_;
    const Window& window_;
    OutputSink* out_;
    MatchFinder finder_;
    Match match_;
    // Times are placed in a zone, and printed with their offset.
    bool zoned_;
    // Lines make records: --since, --until, --merge, --histogram.
    bool records_;
    // --output's FORMAT, read once.
    OutputPlan output_;
    std::string strftimeFormat_; // what strftime is given, kept from line to line
    // A plain run of ISO 8601 with a space or a T: a timestamp whose fields
    // need no carrying is printed from the fields the block read, with no
    // match or instant to make; to ISO 8601 in UTC its text is its output.
    const FastPlan::IsoBlock* plainIso_ = nullptr;
    // The last offset the plain way printed, and its text with a newline.
    bool hasShownOffset_ = false;
    int shownOffset_ = 0;
    std::size_t shownOffsetLength_ = 0;
    char shownOffsetText_[16] = {};
    std::vector<char> plainBlock_;
    static const FastPlan::IsoBlock* plainIsoOf(const Options& options,
                                                const std::vector<FormatPlan>& plans,
                                                const OutputPlan& output, bool records);
    bool lastLineUnended_ = false; // what was last written ends without "\n"
    bool separateStreams_ = false;
    bool midLine_ = false; // the prefix of the line being written is out
    std::string prefix_;
    Histogram* histogram_ = nullptr;
    bool startedRecord_ = false;
    Instant recordInstant_;
    // Formats without a year: the years added since the stream began, and
    // the last timestamp's seconds.
    int yearsRolled_ = 0;
    bool hasPrevious_ = false;
    long long runTime_;
    long long referenceTime_;
    long long previous_ = 0;
    bool inWindow_;     // the last timestamp was, and so its continuation lines are
    std::string input_; // a copy of an INPUT argument, which the finder may change
    std::string abbreviation_;
    Counts counts_;
};

} // namespace parse_date

#endif // PARSE_DATE_LINE_PROCESSOR_H
