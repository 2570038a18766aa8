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

bool LineReader::next(std::string& line) {
    line.clear();
    bool sawAnything = false;
    for (;;) {
        if (begin_ == end_ && !refill()) {
            break;
        }
        sawAnything = true;
        const char* start = buffer_ + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        if (newline != nullptr) {
            line.append(start, static_cast<std::size_t>(newline - start));
            begin_ += static_cast<std::size_t>(newline - start) + 1;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        line.append(start, end_ - begin_);
        begin_ = end_;
    }
    if (failed_) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return sawAnything;
}

} // namespace parse_date
