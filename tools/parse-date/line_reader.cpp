#include "line_reader.h"

#include <cstring>

namespace parse_date {

bool LineReader::refill() {
    if (atEnd_) {
        return false;
    }
    begin_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, in_);
    if (end_ == 0) {
        atEnd_ = true;
        failed_ = std::ferror(in_) != 0;
        return false;
    }
    return true;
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
            if (newline != nullptr) {
                begin_ += take + 1;
            } else {
                begin_ = end_;
                skipping_ = true;
            }
            line.clear();
            return Result::tooLong;
        }
        line.append(start, take);
        if (newline != nullptr) {
            begin_ += take + 1;
            break;
        }
        begin_ = end_;
    }
    if (failed_) {
        return Result::error;
    }
    if (!sawAnything) {
        return Result::end;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > maxLength_) {
        line.clear();
        return Result::tooLong;
    }
    return Result::line;
}

} // namespace parse_date
