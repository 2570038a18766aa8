#include "line_reader.h"

#include <cstring>

namespace parse_date {

bool LineReader::refill() {
    if (atEnd_) {
        return false;
    }
    begin_ = 0;
    end_ = 0;
    if (!readMore()) {
        return false;
    }
    if (!started_) {
        started_ = true;
        // A pipe may hand over the mark a byte at a time.
        constexpr char mark[] = "\xEF\xBB\xBF";
        while (end_ < 3 && std::memcmp(buffer_, mark, end_) == 0 && readMore()) {
        }
        if (end_ >= 3 && std::memcmp(buffer_, mark, 3) == 0) {
            hadByteOrderMark_ = true;
            begin_ = 3;
            return begin_ != end_ || refill();
        }
    }
    return end_ != 0;
}

// Appends what one read gives to the buffer; false at the end or on an error.
bool LineReader::readMore() {
    const long got = input_.read(buffer_ + end_, sizeof buffer_ - end_);
    if (got <= 0) {
        atEnd_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

bool LineReader::nextPiece(std::string& piece) {
    piece.clear();
    if (!skipping_) {
        return false;
    }
    if (begin_ == end_ && !refill()) {
        skipping_ = false;
        lineEnd_ = "";
        return false;
    }
    const char* start = buffer_ + begin_;
    const std::size_t available = end_ - begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    if (newline == nullptr) {
        piece.assign(start, available);
        begin_ = end_;
        return true;
    }
    piece.assign(start, newline);
    begin_ += piece.size() + 1;
    skipping_ = false;
    lineEnd_ = "\n";
    return !piece.empty();
}

// Drops bytes through the next newline; false if the input ends first.
bool LineReader::skipRestOfLine() {
    for (;;) {
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* start = buffer_ + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        if (newline != nullptr) {
            begin_ += static_cast<std::size_t>(newline - start) + 1;
            return true;
        }
        begin_ = end_;
    }
}

LineReader::Result LineReader::next(std::string& line) {
    line.clear();
    if (skipping_) {
        skipping_ = false;
        if (!skipRestOfLine()) {
            return failed_ ? Result::error : Result::end;
        }
    }
    bool sawAnything = false;
    bool endedAtNewline = false;
    for (;;) {
        if (begin_ == end_ && !refill()) {
            break;
        }
        sawAnything = true;
        const char* start = buffer_ + begin_;
        const std::size_t available = end_ - begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t take =
            newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
        // One byte of slack for the "\r" of a "\r\n" line end.
        if (line.size() + take > maxLength_ + 1) {
            if (keepLongLines_) {
                line.append(start, take);
            } else {
                line.clear();
            }
            if (newline != nullptr) {
                begin_ += take + 1;
                lineEnd_ = "\n";
            } else {
                begin_ = end_;
                skipping_ = true;
                lineEnd_ = "";
            }
            return Result::tooLong;
        }
        line.append(start, take);
        if (newline != nullptr) {
            begin_ += take + 1;
            endedAtNewline = true;
            break;
        }
        begin_ = end_;
    }
    // A line cut short by a read error (damaged compressed data) is
    // handed over as a last line; the error comes with the next call.
    if (failed_ && !sawAnything) {
        return Result::error;
    }
    if (!sawAnything) {
        return Result::end;
    }
    // Here the input ended, or the line at a newline.
    lineEnd_ = endedAtNewline ? "\n" : "";
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        lineEnd_ = endedAtNewline ? "\r\n" : "\r";
    }
    if (line.size() > maxLength_) {
        if (!keepLongLines_) line.clear();
        return Result::tooLong;
    }
    return Result::line;
}

} // namespace parse_date
