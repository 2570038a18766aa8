#include "output_sink.h"

namespace parse_date {

bool OutputSink::flush() {
    if (failed_) {
        buffer_.clear();
        return false;
    }
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
        failed_ = true;
    }
    buffer_.clear();
    if (std::fflush(out_) != 0) {
        failed_ = true;
    }
    return !failed_;
}

} // namespace parse_date
