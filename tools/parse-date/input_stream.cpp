#include "input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform_io.h"

namespace parse_date {

InputStream::InputStream(int fd) : fd_(fd) {}

InputStream::~InputStream() = default;

bool InputStream::compressed() {
    if (sniffed_) return kind_ != Decompressor::Kind::none;
    sniffed_ = true;
    // A pipe may hand over a byte at a time; bytes that begin no magic
    // number are enough to know, with no wait for more.
    bool needMore = true;
    while (needMore) {
        // Two bytes tell most streams from text; more only where they begin
        // a longer magic number.
        const std::size_t wanted = (sniffEnd_ < 2 ? 2 : sizeof sniff_) - sniffEnd_;
        const long got = readSome(fd_, reinterpret_cast<char*>(sniff_ + sniffEnd_), wanted);
        if (got < 0) {
            error_ = errorText(errno);
            failed_ = true;
            return false;
        }
        if (got == 0) break;
        sniffEnd_ += static_cast<std::size_t>(got);
        kind_ = Decompressor::sniff(sniff_, sniffEnd_, needMore);
    }
    if (kind_ == Decompressor::Kind::none) return false;
    decompressor_ = Decompressor::start(kind_, fd_, sniff_, sniffEnd_, error_);
    sniffBegin_ = sniffEnd_ = 0;
    if (decompressor_ == nullptr) {
        failed_ = true;
        return true;
    }
    // A regular file decompresses ahead on a thread of its own; a pipe is
    // read here, so that an early end never waits on its writer.
    FileIdentity identity;
    if (identityOfDescriptor(fd_, identity) && identity.regular) {
        ahead_ = DecompressionAhead::start(decompressor_);
    }
    return true;
}

long InputStream::readRaw(char* into, std::size_t size) {
    if (failed_) return -1;
    if (ahead_ != nullptr) {
        const long got = ahead_->read(into, size, error_);
        failed_ = got < 0;
        return got;
    }
    if (decompressor_ != nullptr) {
        const long got = decompressor_->read(into, size, error_);
        failed_ = got < 0;
        return got;
    }
    if (sniffBegin_ != sniffEnd_) {
        const std::size_t take = std::min(size, sniffEnd_ - sniffBegin_);
        std::memcpy(into, sniff_ + sniffBegin_, take);
        sniffBegin_ += take;
        return static_cast<long>(take);
    }
    const long got = readSome(fd_, into, size);
    if (got < 0) {
        error_ = errorText(errno);
        failed_ = true;
    }
    return got;
}

long InputStream::read(char* into, std::size_t size) {
    compressed();
    if (headBegin_ != head_.size()) {
        const std::size_t take = std::min(size, head_.size() - headBegin_);
        std::memcpy(into, head_.data() + headBegin_, take);
        headBegin_ += take;
        if (headBegin_ == head_.size()) {
            // Swapping with an empty string gives the memory back, which clear() need not do.
            std::string().swap(head_);
            headBegin_ = 0;
        }
        return static_cast<long>(take);
    }
    return readRaw(into, size);
}

const std::string& InputStream::head(std::size_t lines, std::size_t limit) {
    compressed();
    // Called again with more lines, it reads on from what it holds.
    auto newlines = static_cast<std::size_t>(std::count(head_.begin(), head_.end(), '\n'));
    char block[1 << 14];
    while (newlines < lines && head_.size() < limit) {
        const long got = readRaw(block, std::min(sizeof block, limit - head_.size()));
        if (got <= 0) {
            headReachedEnd_ = true;
            break;
        }
        const auto length = static_cast<std::size_t>(got);
        newlines += static_cast<std::size_t>(std::count(block, block + length, '\n'));
        head_.append(block, length);
    }
    return head_;
}

void InputStream::sampleLater(std::size_t lines, std::size_t bytes, std::string& out) {
    FileIdentity file;
    if (headReachedEnd_ || failed_ || decompressor_ != nullptr ||
        !identityOfDescriptor(fd_, file) || !file.regular ||
        static_cast<unsigned long long>(file.size) <= head_.size() + 2 * bytes) {
        return;
    }
    // Not zeroed: only what each read filled is looked at. A place is read
    // a quarter of `bytes` first, which holds the lines asked for unless they
    // are long; then whole, as the lines taken must be those of all of it.
    const std::unique_ptr<char[]> buffer(new char[bytes]);
    const long long middle = file.size / 2;
    for (const bool atEnd : {false, true}) {
        for (std::size_t size = bytes / 4;; size = bytes) {
            const long long at = atEnd ? file.size - static_cast<long long>(size) : middle;
            const long got = readAt(fd_, buffer.get(), size, at);
            if (got <= 0) break;
            const std::string_view window(buffer.get(), static_cast<std::size_t>(got));
            // Whole lines only: from after the first newline to the last; of
            // the middle its first lines, of the end its last.
            const std::size_t first = window.find('\n');
            const std::size_t last = window.rfind('\n');
            if (first == std::string_view::npos || last == first) {
                if (size == bytes) break;
                continue;
            }
            std::size_t begin = first + 1;
            std::size_t end = last + 1;
            std::size_t taken = 0;
            if (!atEnd) {
                for (end = begin; taken < lines && end <= last; ++taken)
                    end = window.find('\n', end) + 1;
            } else {
                for (begin = end; taken < lines && begin > first + 1; ++taken)
                    begin = window.rfind('\n', begin - 2) + 1;
            }
            if (taken < lines && size != bytes) continue;
            out.append(window.data() + begin, end - begin);
            break;
        }
    }
}

} // namespace parse_date
