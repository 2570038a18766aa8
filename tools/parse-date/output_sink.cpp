/*
 * Hands the buffered bytes to the C stream and flushes it. The first failure sticks: later calls
 * drop their bytes and set the same errno again.
 */
#include "output_sink.h"

#include <cerrno>

namespace parse_date {

bool OutputSink::flush() {
    if (out_ == nullptr) return true;
    if (failed_) {
        buffer_.clear();
        errno = error_;
        return false;
    }
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
        failed_ = true;
        error_ = errno;
    }
    buffer_.clear();
    if (!failed_ && std::fflush(out_) != 0) {
        failed_ = true;
        error_ = errno;
    }
    return !failed_;
}

} // namespace parse_date
