#include "input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform_io.h"

#if defined(PARSE_DATE_HAS_ZLIB)
#include <zlib.h>
#endif

namespace parse_date {
namespace {

constexpr unsigned char gzipMagic[2] = {0x1f, 0x8b};

} // namespace

#if defined(PARSE_DATE_HAS_ZLIB)

struct InputStream::Inflater {
    z_stream z{};
    bool ready = false;
    bool memberEnded = false;
    bool rawEnded = false;
    unsigned char raw[1 << 16];

    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

bool InputStream::readsGzip() {
    return true;
}

// Sets up inflating with what sniffing read as its first input.
bool InputStream::startMember() {
    inflater_.reset(new Inflater);
    Inflater& in = *inflater_;
    std::memcpy(in.raw, sniff_, sniffEnd_);
    in.z.next_in = in.raw;
    in.z.avail_in = static_cast<uInt>(sniffEnd_);
    sniffBegin_ = sniffEnd_ = 0;
    // 16 + the largest window: gzip's wrapper, its header and checksum.
    if (inflateInit2(&in.z, 16 + MAX_WBITS) != Z_OK) {
        error_ = "cannot start decompressing: out of memory";
        return false;
    }
    in.ready = true;
    return true;
}

long InputStream::readDecompressed(char* into, std::size_t size) {
    // An error found while bytes came out waits for the next call.
    if (!error_.empty()) return -1;
    Inflater& in = *inflater_;
    z_stream& z = in.z;
    const uInt wanted = size > (1U << 30) ? (1U << 30) : static_cast<uInt>(size);
    z.next_out = reinterpret_cast<unsigned char*>(into);
    z.avail_out = wanted;
    // The bytes inflated before the damage are handed over first.
    const auto fail = [&](std::string why) {
        error_ = std::move(why);
        return z.avail_out != wanted ? static_cast<long>(wanted - z.avail_out) : -1L;
    };
    while (z.avail_out == wanted) {
        if (z.avail_in == 0 && !in.rawEnded) {
            const long got = readSome(fd_, reinterpret_cast<char*>(in.raw), sizeof in.raw);
            if (got < 0) return fail(std::strerror(errno));
            in.rawEnded = got == 0;
            z.next_in = in.raw;
            z.avail_in = static_cast<uInt>(got);
        }
        if (in.memberEnded) {
            // Zeros padding the file to a block, as tapes and some copies
            // leave, end it as well as its end does.
            while (z.avail_in != 0 && *z.next_in == 0) {
                ++z.next_in;
                --z.avail_in;
            }
            if (z.avail_in == 0) {
                if (in.rawEnded) return 0;
                continue;
            }
            if (*z.next_in != gzipMagic[0]) {
                return fail("damaged gzip data: other bytes follow the compressed data");
            }
            in.memberEnded = false;
            inflateReset(&z);
        }
        if (z.avail_in == 0 && in.rawEnded) return fail("damaged gzip data: it ends early");
        const int status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            in.memberEnded = true;
        } else if (status == Z_MEM_ERROR) {
            return fail("out of memory while decompressing");
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            return fail(std::string("damaged gzip data: ") +
                        (z.msg != nullptr ? z.msg : "it cannot be decompressed"));
        }
    }
    return static_cast<long>(wanted - z.avail_out);
}

#else

struct InputStream::Inflater {};

bool InputStream::readsGzip() {
    return false;
}

bool InputStream::startMember() {
    error_ = "it is compressed with gzip, which this build does not read";
    return false;
}

long InputStream::readDecompressed(char*, std::size_t) {
    return -1;
}

#endif

InputStream::InputStream(int fd) : fd_(fd) {}

InputStream::~InputStream() = default;

bool InputStream::compressed() {
    if (sniffed_) return compressed_;
    sniffed_ = true;
    // A pipe may hand over a byte at a time; a first byte that is not the
    // magic number's is enough to know, and no wait for a second.
    while (sniffEnd_ < 2 &&
           (sniffEnd_ == 0 || static_cast<unsigned char>(sniff_[0]) == gzipMagic[0])) {
        const long got = readSome(fd_, sniff_ + sniffEnd_, 2 - sniffEnd_);
        if (got < 0) {
            error_ = std::strerror(errno);
            failed_ = true;
            return false;
        }
        if (got == 0) break;
        sniffEnd_ += static_cast<std::size_t>(got);
    }
    compressed_ = sniffEnd_ == 2 && std::memcmp(sniff_, gzipMagic, 2) == 0;
    if (compressed_ && !startMember()) failed_ = true;
    return compressed_;
}

long InputStream::readRaw(char* into, std::size_t size) {
    if (failed_) return -1;
    if (compressed_) {
        const long got = readDecompressed(into, size);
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
