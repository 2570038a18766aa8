// Streams lines from a C stream (FILE*), holding at most one line of a
// bounded length: longer lines are reported and skipped, not kept.
#ifndef PARSE_DATE_LINE_READER_H
#define PARSE_DATE_LINE_READER_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace parse_date {

class LineReader {
  public:
    LineReader(std::FILE* in, std::size_t maxLength) : in_(in), maxLength_(maxLength) {}

    enum class Result {
        line,    // `line` holds the next line without its "\n" or "\r\n"
        tooLong, // the next line is longer than maxLength; it is skipped
        end,     // no more input
        error,   // reading failed; errno says why
    };

    // A last line without a newline counts. tooLong comes as soon as the
    // limit is passed, so input without newlines is reported at once; the
    // rest of that line is dropped by the calls that follow.
    Result next(std::string& line);

  private:
    bool refill();
    bool skipRestOfLine();

    std::FILE* in_;
    std::size_t maxLength_;
    char buffer_[1 << 16];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool skipping_ = false;
};

} // namespace parse_date

#endif // PARSE_DATE_LINE_READER_H
