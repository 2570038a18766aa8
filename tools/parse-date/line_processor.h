// What parse-date does with one line or INPUT: find the timestamp, check it,
// print it (or the line around it), or report why not.
#ifndef PARSE_DATE_LINE_PROCESSOR_H
#define PARSE_DATE_LINE_PROCESSOR_H

#include <ctime>
#include <string>

#include "format_elements.h"
#include "match_finder.h"
#include "options.h"
#include "output_sink.h"
#include "record_output.h"

namespace parse_date {

struct Counts {
    unsigned long long parsed = 0;
    unsigned long long failed = 0;
    unsigned long long tooLong = 0;
    unsigned long long passedThrough = 0;
};

class LineProcessor {
  public:
    LineProcessor(const Options& options, const ParsedFormat& format, OutputSink& out);

    // One line, its bytes in `line` (changed during the call and restored);
    // `lineEnd` is what followed it, which --rewrite writes back.
    void parse(InputLabel label, std::string& line, const char* lineEnd);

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

    // --rewrite over several streams: a stream whose last line has no
    // newline is not glued to the next one's first line.
    void endOfStream();

    // A file (null: standard input) that could not be opened or read: a
    // message, and a record under --json. `action` is "open" or "read",
    // `error` what the system said.
    void reportStream(const std::string* file, const char* action, const char* error);

    const Counts& counts() const { return counts_; }

  private:
    void reject(InputLabel label, const std::string& line, const char* lineEnd,
                const std::string& why);
    void passThrough(const std::string& line, const char* lineEnd);
    void fail(InputLabel label, const std::string* line, const std::string& why);
    void report(InputLabel label, const std::string* line, const std::string& why);
    void print(std::string& out, const tm& t);
    void startOutputLine();

    const Options& options_;
    const ParsedFormat& format_;
    OutputSink& out_;
    MatchFinder finder_;
    tm start_{};
    FormatFields stored_;
    bool dateFromDayOfYear_ = false;
    bool lastLineUnended_ = false; // what was last written ends without "\n"
    bool separateStreams_ = false;
    std::string input_; // a copy of an INPUT argument, which the finder may change
    Counts counts_;
};

} // namespace parse_date

#endif // PARSE_DATE_LINE_PROCESSOR_H
