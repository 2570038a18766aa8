// Streams lines from a file descriptor with memory bounded by the longest line.
#ifndef PARSE_DATE_LINE_READER_H
#define PARSE_DATE_LINE_READER_H

#include <cstdio>
#include <string>

namespace parse_date {

class LineReader {
  public:
    explicit LineReader(std::FILE* in) : in_(in) {}

    // Sets `line` to the next line without its "\n" or "\r\n"; a last line
    // without a newline counts. False at the end of input or on a read error.
    bool next(std::string& line);

    bool failed() const { return failed_; }

  private:
    bool refill();

    std::FILE* in_;
    char buffer_[1 << 16];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
};

} // namespace parse_date

#endif // PARSE_DATE_LINE_READER_H
