// Buffered standard output that notices every failed write. Line-buffered,
// each line goes out as it is written: for a terminal or a pipe read live.
// Over no file, what is written stays in the buffer for its owner to take
// (--merge holds each input's next record so).
#ifndef PARSE_DATE_OUTPUT_SINK_H
#define PARSE_DATE_OUTPUT_SINK_H

#include <cstdio>
#include <string>

namespace parse_date {

class OutputSink {
  public:
    explicit OutputSink(std::FILE* out, bool lineBuffered = false)
        : out_(out), lineBuffered_(lineBuffered),
          flushThreshold_(out != nullptr ? fileThreshold : heldThreshold) {
        buffer_.reserve(flushThreshold_ + 4096);
    }

    // Callers append whole lines here, then call written().
    std::string& buffer() { return buffer_; }
    void written() {
        if (lineBuffered_ || buffer_.size() >= flushThreshold_) flush();
    }

    // Whether each line goes out as it is written.
    bool lineBuffered() const { return lineBuffered_; }

    // False once any write has failed; errno then tells why, and error()
    // later on.
    bool flush();
    bool failed() const { return failed_; }
    int error() const { return error_; }

  private:
    // A file takes an eighth of a mebibyte a write: half the system calls
    // over a large output, for what a run holds no more than that. What is
    // held for an owner (--merge, one an input) is kept smaller.
    static constexpr std::size_t fileThreshold = 1 << 17;
    static constexpr std::size_t heldThreshold = 1 << 16;
    std::FILE* out_;
    bool lineBuffered_;
    std::size_t flushThreshold_;
    std::string buffer_;
    bool failed_ = false;
    int error_ = 0;
};

} // namespace parse_date

#endif // PARSE_DATE_OUTPUT_SINK_H
