#include "input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
            error_ = std::strerror(errno);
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
    if (decompressor_ == nullptr) failed_ = true;
    return true;
}

long InputStream::readRaw(char* into, std::size_t size) {
    if (failed_) return -1;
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
        error_ = std::strerror(errno);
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
            std::string().swap(head_);
            headBegin_ = 0;
        }
        return static_cast<long>(take);
    }
    return readRaw(into, size);
}

const std::string& InputStream::head(std::size_t lines, std::size_t limit) {
    compressed();
    std::size_t newlines = 0;
    char block[1 << 14];
    while (newlines < lines && head_.size() < limit) {
        const long got = readRaw(block, std::min(sizeof block, limit - head_.size()));
        if (got <= 0) break;
        const auto length = static_cast<std::size_t>(got);
        for (std::size_t i = 0; i < length; ++i) {
            if (block[i] == '\n') ++newlines;
        }
        head_.append(block, length);
    }
    return head_;
}

} // namespace parse_date
