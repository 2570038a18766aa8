// Streams lines from an input, holding at most one line of a
// bounded length: longer lines are reported and skipped, not kept. A line is
// handed over as soon as its newline has been read, however slowly the
// input comes (tail -f).
#ifndef PARSE_DATE_LINE_READER_H
#define PARSE_DATE_LINE_READER_H

#include <cstddef>
#include <string>

#include "input_stream.h"

namespace parse_date {

class LineReader {
  public:
    // With keepLongLines, a line past the limit is handed over in bounded
    // pieces (the start in `line`, the rest through nextPiece) instead of
    // being dropped, for a caller that passes it through.
    LineReader(InputStream& input, std::size_t maxLength, bool keepLongLines = false)
        : input_(input), maxLength_(maxLength), keepLongLines_(keepLongLines) {}

    enum class Result {
        line,    // `line` holds the next line without its "\n" or "\r\n"
        tooLong, // the next line is longer than maxLength; it is skipped
        end,     // no more input
        error,   // reading failed; the input's error() says why
    };

    // A last line without a newline counts, also one cut short by a read
    // error, which then comes with the next call. tooLong comes as soon as the
    // limit is passed, so input without newlines is reported at once; the
    // rest of that line is dropped by the calls that follow. A UTF-8
    // byte-order mark at the start of the stream is skipped.
    Result next(std::string& line);

    // After tooLong with keepLongLines: the line so far is in `line`, raw
    // (a "\r" before its end kept); each call gives the next piece of it,
    // false once the line has ended.
    bool nextPiece(std::string& piece);

    // How the last line ended: "\n", "\r\n", or at the end of input "" (or
    // "\r"); "\n" after a kept long line, whose "\r" stays in its bytes.
    const char* lineEnd() const { return lineEnd_; }

    // The bytes read and not yet handed over, at the start of the next
    // line (none while a long line is being skipped), for a caller that
    // takes whole lines from them itself and then says how many bytes it
    // took; the lines it takes end in "\n".
    const char* buffered(std::size_t& available) const {
        available = skipping_ ? 0 : end_ - begin_;
        return buffer_ + begin_;
    }
    void took(std::size_t bytes) {
        begin_ += bytes;
        lineEnd_ = "\n";
    }

    // Whether the stream began with a byte-order mark, which was skipped.
    bool hadByteOrderMark() const { return hadByteOrderMark_; }

  private:
    bool refill();
    bool readMore();
    bool skipRestOfLine();

    InputStream& input_;
    std::size_t maxLength_;
    bool keepLongLines_;
    const char* lineEnd_ = "";
    bool started_ = false;
    bool hadByteOrderMark_ = false;
    char buffer_[1 << 16];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool skipping_ = false;
};

} // namespace parse_date

#endif // PARSE_DATE_LINE_READER_H
