/*
 * Turns compressed bytes from a file descriptor into plain ones, whichever of the four formats
 * they are in. sniff() tells the kind from the first bytes, and start() takes that kind and the
 * same bytes and makes the reader for it. From then on read() drives: it refills raw_ when that is
 * used up and calls the reader's step(), which moves rawBegin_ past what it took and reports
 * trouble as text. When no input is left, complete() decides between a proper end and data cut
 * short.
 */
#include "decompressor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform_io.h"

#if defined(PARSE_DATE_HAS_ZLIB)
#include <zlib.h>
#endif
#if defined(PARSE_DATE_HAS_LZMA)
#include <lzma.h>
#endif
#if defined(PARSE_DATE_HAS_ZSTD)
#include <zstd.h>
#include <zstd_errors.h>
#endif
#if defined(PARSE_DATE_HAS_BZIP2)
#include <bzlib.h>
#endif

namespace parse_date {
namespace {

// Only the first `size` of `bytes` count; the rest of the array is zero filling.
struct Magic {
    Decompressor::Kind kind;
    unsigned char bytes[Decompressor::longestMagic];
    std::size_t size;
};

// zstdWindow() takes the zstd entry by its place, index 2, so a new entry belongs after it. The
// first bytes all differ, so no two entries can match the same data.
constexpr Magic magics[] = {
    {Decompressor::Kind::gzip, {0x1f, 0x8b}, 2},
    {Decompressor::Kind::xz, {0xfd, '7', 'z', 'X', 'Z', 0x00}, 6},
    {Decompressor::Kind::zstd, {0x28, 0xb5, 0x2f, 0xfd}, 4},
    {Decompressor::Kind::bzip2, {'B', 'Z', 'h'}, 3},
};

// Only codec code uses it, and a build may have none.
[[maybe_unused]] const char* const otherBytes = "other bytes follow the compressed data";

// The common shape of the messages: "gzip" and "it ends early" give "damaged gzip data: it ends
// early".
std::string damaged(const char* kind, const std::string& why) {
    return std::string("damaged ") + kind + " data: " + why;
}

#if defined(PARSE_DATE_HAS_ZLIB)
// Members one after another, as gzip appends them, and zeros after the last
// (tapes and some copies pad a file to a block).
class GzipReader : public Decompressor {
  public:
    GzipReader(int fd, const unsigned char* first, std::size_t size, std::string& error)
        : Decompressor(Kind::gzip, fd, first, size) {
        // 16 + the largest window: gzip's wrapper, its header and checksum.
        ready_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
        if (!ready_) error = "cannot start decompressing: out of memory";
    }
    ~GzipReader() override {
        // There is state to free only if inflateInit2 succeeded.
        if (ready_) inflateEnd(&z_);
    }
    bool ready() const { return ready_; }

  private:
    // One call stays within one member: inflate() stops at its end, and the next call looks at
    // what follows before it starts another.
    std::size_t step(char* into, std::size_t size, std::string& why) override {
        // After a member, zeros are skipped and memberEnded_ stays set, so a file that ends in
        // padding is still complete. With 00 00 1f next, two bytes are skipped and a new member
        // starts at the third. Padding may go on past a refill of raw_, as each call comes back
        // here.
        if (memberEnded_) {
            while (rawBegin_ != rawEnd_ && raw_[rawBegin_] == 0) {
                ++rawBegin_;
            }
            if (rawBegin_ == rawEnd_) return 0;
            // Only the first magic byte is looked at here; inflate() checks the rest of the header
            // and reports it in its own words.
            if (raw_[rawBegin_] != 0x1f) {
                why = damaged("gzip", otherBytes);
                return 0;
            }
            memberEnded_ = false;
            // A reset keeps the window setting and the memory of the first start.
            inflateReset(&z_);
        }
        // zlib counts in uInt, which may be narrower than size_t, so one step gives at most 1 GiB
        // and the caller asks again for the rest.
        const auto wanted = static_cast<uInt>(size > (1U << 30) ? (1U << 30) : size);
        z_.next_in = raw_ + rawBegin_;
        z_.avail_in = static_cast<uInt>(rawEnd_ - rawBegin_);
        z_.next_out = reinterpret_cast<unsigned char*>(into);
        z_.avail_out = wanted;
        const int status = inflate(&z_, Z_NO_FLUSH);
        // avail_in is what inflate() left: with rawEnd_ 65536 and 100 bytes left, rawBegin_
        // becomes 65436.
        rawBegin_ = rawEnd_ - z_.avail_in;
        // Z_BUF_ERROR only means that nothing could be done with the input and room given. It is
        // no damage here: read() refills, or finds through complete() that the data ended early.
        if (status == Z_STREAM_END) {
            memberEnded_ = true;
        } else if (status == Z_MEM_ERROR) {
            why = "out of memory while decompressing";
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            why = damaged("gzip", z_.msg != nullptr ? z_.msg : "it cannot be decompressed");
        }
        return wanted - z_.avail_out;
    }
    bool complete() const override { return memberEnded_; }

    z_stream z_{};
    bool ready_ = false;
    bool memberEnded_ = false;
};
#endif

#if defined(PARSE_DATE_HAS_LZMA)
// Streams one after another, and the padding between them, as xz reads them.
class XzReader : public Decompressor {
  public:
    XzReader(int fd, const unsigned char* first, std::size_t size, std::string& error)
        : Decompressor(Kind::xz, fd, first, size) {
        // UINT64_MAX sets no limit on memory. With LZMA_CONCATENATED the decoder goes on to a next
        // stream, and reports LZMA_STREAM_END only once it has been told LZMA_FINISH.
        ready_ = lzma_stream_decoder(&s_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
        if (!ready_) error = "cannot start decompressing: out of memory";
    }
    // Needs no look at ready_: lzma_end accepts a stream that is only initialized with
    // LZMA_STREAM_INIT.
    ~XzReader() override { lzma_end(&s_); }
    bool ready() const { return ready_; }

  private:
    std::size_t step(char* into, std::size_t size, std::string& why) override {
        s_.next_in = raw_ + rawBegin_;
        s_.avail_in = rawEnd_ - rawBegin_;
        s_.next_out = reinterpret_cast<std::uint8_t*>(into);
        s_.avail_out = size;
        // Told that no more input comes, the decoder checks the last
        // stream is whole.
        const bool last = rawEnded_ && rawBegin_ == rawEnd_;
        // read() makes this last call with an empty raw_ after the descriptor has ended. Without
        // it ended_ would never be set and whole files would be reported as cut short.
        const lzma_ret status = lzma_code(&s_, last ? LZMA_FINISH : LZMA_RUN);
        rawBegin_ = rawEnd_ - s_.avail_in;
        switch (status) {
        case LZMA_OK:
            break;
        case LZMA_STREAM_END:
            ended_ = true;
            break;
        case LZMA_BUF_ERROR:
            // Running short of input is damage only when no more can come; before that, read()
            // fetches more.
            if (last) why = damaged("xz", "it ends early");
            break;
        case LZMA_MEM_ERROR:
            why = "out of memory while decompressing";
            break;
        case LZMA_FORMAT_ERROR:
            why = damaged("xz", otherBytes);
            break;
        case LZMA_OPTIONS_ERROR:
            why = damaged("xz", "it uses options this build does not read");
            break;
        default:
            why = damaged("xz", "it is corrupt");
            break;
        }
        return size - s_.avail_out;
    }
    bool complete() const override { return ended_; }

    lzma_stream s_ = LZMA_STREAM_INIT;
    bool ready_ = false;
    bool ended_ = false;
};
#endif

#if defined(PARSE_DATE_HAS_ZSTD)
// The bytes of a frame header that say its window: the magic number, the
// frame header descriptor and the window descriptor.
constexpr std::size_t zstdWindowBytes = 6;

// The window a zstd frame asks for, from its first bytes (RFC 8878's
// Window_Descriptor); 0 where they do not give one (a single segment's
// window is its content).
unsigned long long zstdWindow(const unsigned char* header) {
    // Bit 0x20 of the descriptor marks a single segment. Such a header has no window byte, and
    // header[5] then belongs to another field.
    if (std::memcmp(header, magics[2].bytes, 4) != 0 || (header[4] & 0x20) != 0) return 0;
    const unsigned long long base = 1ULL << (10 + (header[5] >> 3));
    // The upper five bits give a power of two and the lower three add eighths of it: 0x88 gives 1
    // << 27, 128 MiB, and 0x89 gives 128 + 16 = 144 MiB.
    return base + base / 8 * (header[5] & 7U);
}

// A frame zstd -d refuses as it stands, said as what it is: no damage, a
// window past the limit (128 MiB) zstd -d keeps to unless told otherwise.
std::string windowTooLarge(const unsigned char* header, std::size_t known) {
    // Fewer bytes than zstdWindowBytes would leave header[5] unset, and more means that the header
    // has been passed; both get the general message.
    const unsigned long long window = known == zstdWindowBytes ? zstdWindow(header) : 0;
    if (window == 0) {
        return "zstd data that needs a window larger than the 128 MiB zstd -d takes by default "
               "(made with --long): decompress it with zstd -d --long=31 and pipe it in";
    }
    // Rounds up to the power of two that holds the window: for 144 MiB the loop stops at 28, as 1
    // << 27 is too small, and the message says --long=28.
    int log = 10;
    while ((1ULL << log) < window) ++log;
    return "zstd data with a window of " + std::to_string(window >> 20) +
           " MiB, more than the 128 MiB zstd -d takes by default (made with --long=" +
           std::to_string(log) + "): decompress it with zstd -d --long=" + std::to_string(log) +
           " and pipe it in";
}

// Frames one after another, as zstd writes and reads them.
class ZstdReader : public Decompressor {
  public:
    ZstdReader(int fd, const unsigned char* first, std::size_t size, std::string& error)
        : Decompressor(Kind::zstd, fd, first, size), stream_(ZSTD_createDStream()) {
        if (stream_ == nullptr || ZSTD_isError(ZSTD_initDStream(stream_))) {
            error = "cannot start decompressing: out of memory";
        }
    }
    // zstd accepts null here, so a stream that could not be created needs no check.
    ~ZstdReader() override { ZSTD_freeDStream(stream_); }
    bool ready() const { return stream_ != nullptr; }

  private:
    std::size_t step(char* into, std::size_t size, std::string& why) override {
        // A frame's first bytes, kept for what its refusal says.
        if (headerKnown_ < zstdWindowBytes) {
            // A header may be split between two fills of raw_: with 4 bytes at hand those are
            // copied now, and the other 2 on the next step. The bytes are only copied, and the
            // decoder still gets them below.
            const std::size_t more =
                std::min<std::size_t>(zstdWindowBytes - headerKnown_, rawEnd_ - rawBegin_);
            std::memcpy(header_ + headerKnown_, raw_ + rawBegin_, more);
            headerKnown_ += more;
        }
        ZSTD_inBuffer in{raw_ + rawBegin_, rawEnd_ - rawBegin_, 0};
        ZSTD_outBuffer out{into, size, 0};
        const std::size_t result = ZSTD_decompressStream(stream_, &out, &in);
        rawBegin_ += in.pos;
        if (ZSTD_isError(result) &&
            ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge) {
            why = windowTooLarge(header_, headerKnown_);
        } else if (ZSTD_isError(result)) {
            // frameEnded_ still speaks of the steps before this one. An error straight after a
            // whole frame is put down to foreign bytes, any other gets zstd's own name for it.
            why = damaged("zstd", frameEnded_ ? otherBytes : ZSTD_getErrorName(result));
        } else if (in.pos != 0 || out.pos != 0) {
            // Asked with nothing to do, the stream says what a next frame
            // would need, which is no word on the last one.
            frameEnded_ = result == 0;
            // Past its header, a frame's bytes are no longer kept; the
            // next frame's are.
            if (frameEnded_) headerKnown_ = 0;
            else if (headerKnown_ == zstdWindowBytes) headerKnown_ = zstdWindowBytes + 1;
        }
        return out.pos;
    }
    bool complete() const override { return frameEnded_; }

    ZSTD_DStream* stream_;
    bool frameEnded_ = false;
    unsigned char header_[zstdWindowBytes] = {};
    std::size_t headerKnown_ = 0; // past zstdWindowBytes: the frame's header is behind

};
#endif

#if defined(PARSE_DATE_HAS_BZIP2)
// Streams one after another, as bzip2 appends them.
class Bzip2Reader : public Decompressor {
  public:
    Bzip2Reader(int fd, const unsigned char* first, std::size_t size, std::string& error)
        : Decompressor(Kind::bzip2, fd, first, size) {
        // The two zeros keep the library silent and choose its faster method over the one that
        // saves memory.
        ready_ = BZ2_bzDecompressInit(&b_, 0, 0) == BZ_OK;
        if (!ready_) error = "cannot start decompressing: out of memory";
    }
    ~Bzip2Reader() override {
        // ready_ also follows the restarts in step(): if one fails, the old state is already freed
        // and must not be ended a second time.
        if (ready_) BZ2_bzDecompressEnd(&b_);
    }
    bool ready() const { return ready_; }

  private:
    std::size_t step(char* into, std::size_t size, std::string& why) override {
        if (streamEnded_) {
            // With nothing at hand streamEnded_ stays set: read() either fetches more and comes
            // back here, or takes this as the end.
            if (rawBegin_ == rawEnd_) return 0;
            // Only the first letter is checked here. A 'B' with something else behind it goes to
            // the library, and its refusal is reported as corrupt data.
            if (raw_[rawBegin_] != 'B') {
                why = damaged("bzip2", otherBytes);
                return 0;
            }
            // The library has no call to reset a stream, so each further one is ended and started
            // anew.
            BZ2_bzDecompressEnd(&b_);
            ready_ = BZ2_bzDecompressInit(&b_, 0, 0) == BZ_OK;
            if (!ready_) {
                why = "out of memory while decompressing";
                return 0;
            }
            streamEnded_ = false;
        }
        // Capped as for gzip, since avail_out is an unsigned int.
        const auto wanted = static_cast<unsigned>(size > (1U << 30) ? (1U << 30) : size);
        b_.next_in = reinterpret_cast<char*>(raw_ + rawBegin_);
        b_.avail_in = static_cast<unsigned>(rawEnd_ - rawBegin_);
        b_.next_out = into;
        b_.avail_out = wanted;
        // BZ_OK also comes back when the input has run out in the middle of a stream, so a file
        // cut short is noticed by read(), through complete().
        const int status = BZ2_bzDecompress(&b_);
        rawBegin_ = rawEnd_ - b_.avail_in;
        if (status == BZ_STREAM_END) {
            streamEnded_ = true;
        } else if (status == BZ_MEM_ERROR) {
            why = "out of memory while decompressing";
        } else if (status != BZ_OK) {
            why = damaged("bzip2", "it is corrupt");
        }
        return wanted - b_.avail_out;
    }
    bool complete() const override { return streamEnded_; }

    bz_stream b_{};
    bool ready_ = false;
    bool streamEnded_ = false;
};
#endif

// A template because ready() belongs to the concrete readers and not to the base. A reader that
// could not start is destroyed here, after its constructor has set `error`.
template <typename Reader>
std::unique_ptr<Decompressor> made(int fd, const unsigned char* first, std::size_t size,
                                   std::string& error) {
    std::unique_ptr<Reader> reader(new Reader(fd, first, size, error));
    if (!reader->ready()) return nullptr;
    return reader;
}

} // namespace

// Compares as many bytes as there are. The single byte 0x28 fits the start of zstd's magic, so the
// answer is `none` with needMore set; 0x28 0xb5 0x2f 0xfd gives zstd. With no bytes at all every
// entry still fits, and needMore is set. A kind is never returned together with needMore, since
// entries that differ in their first byte cannot both fit.
Decompressor::Kind Decompressor::sniff(const unsigned char* bytes, std::size_t size,
                                       bool& needMore) {
    needMore = false;
    for (const Magic& magic : magics) {
        const std::size_t compared = size < magic.size ? size : magic.size;
        if (std::memcmp(bytes, magic.bytes, compared) != 0) continue;
        if (size >= magic.size) return magic.kind;
        needMore = true;
    }
    return Kind::none;
}

const char* Decompressor::nameOf(Kind kind) {
    switch (kind) {
    case Kind::gzip:
        return "gzip";
    case Kind::xz:
        return "xz";
    case Kind::zstd:
        return "zstd";
    case Kind::bzip2:
        return "bzip2";
    case Kind::none:
        break;
    }
    return "none";
}

// Built on the first call and kept in a static, so the pointer stays good for later callers.
const char* Decompressor::readsText() {
    // Each codec is built in where its library was found.
    static const std::string text = [] {
        std::string names;
        // Without any codec nothing calls it.
        [[maybe_unused]] const auto add = [&names](const char* name) {
            // The first name brings the opening words and later ones a comma: gzip, then xz, give
            // "it reads gzip, xz".
            names += names.empty() ? "it reads " : ", ";
            names += name;
        };
#if defined(PARSE_DATE_HAS_ZLIB)
        add("gzip");
#endif
#if defined(PARSE_DATE_HAS_LZMA)
        add("xz");
#endif
#if defined(PARSE_DATE_HAS_ZSTD)
        add("zstd");
#endif
#if defined(PARSE_DATE_HAS_BZIP2)
        add("bzip2");
#endif
        return names.empty() ? std::string("it reads no compressed input") : names;
    }();
    return text.c_str();
}

std::unique_ptr<Decompressor> Decompressor::start(Kind kind, int fd, const unsigned char* first,
                                                  std::size_t size, std::string& error) {
    // With no codec built in, only the default case is left and these three go unused; the casts
    // keep the compiler from warning.
    static_cast<void>(fd);
    static_cast<void>(first);
    static_cast<void>(size);
    switch (kind) {
#if defined(PARSE_DATE_HAS_ZLIB)
    case Kind::gzip:
        return made<GzipReader>(fd, first, size, error);
#endif
#if defined(PARSE_DATE_HAS_LZMA)
    case Kind::xz:
        return made<XzReader>(fd, first, size, error);
#endif
#if defined(PARSE_DATE_HAS_ZSTD)
    case Kind::zstd:
        return made<ZstdReader>(fd, first, size, error);
#endif
#if defined(PARSE_DATE_HAS_BZIP2)
    case Kind::bzip2:
        return made<Bzip2Reader>(fd, first, size, error);
#endif
    // A kind whose library is not built in ends up here, with a message such as "it is compressed
    // with zstd, which this build does not read (it reads gzip, xz)".
    default:
        error = std::string("it is compressed with ") + nameOf(kind) +
                ", which this build does not read (" + readsText() + ")";
        return nullptr;
    }
}

// `size` must fit the 65536 bytes of raw_. The bytes are copied because they are already gone from
// the descriptor, which a pipe could not give again.
Decompressor::Decompressor(Kind kind, int fd, const unsigned char* first, std::size_t size)
    : kind_(kind), fd_(fd) {
    std::memcpy(raw_, first, size);
    rawEnd_ = size;
}

// Loops until there are bytes to return, the end, or an error, because a step may take input and
// give nothing yet, as with a header. `size` must not be 0: with no room for output the steps
// would come to a halt and be taken for damage.
long Decompressor::read(char* into, std::size_t size, std::string& error) {
    // pending_ is never cleared, so later calls repeat the error and the damaged decoder is not
    // stepped again.
    if (!pending_.empty()) {
        error = pending_;
        return -1;
    }
    for (;;) {
        // raw_ is refilled from its start only when used up, so no unread byte is overwritten.
        // After a read of 0 the descriptor is not asked again.
        if (rawBegin_ == rawEnd_ && !rawEnded_) {
            const long got = readSome(fd_, reinterpret_cast<char*>(raw_), sizeof raw_);
            if (got < 0) {
                error = std::strerror(errno);
                return -1;
            }
            rawBegin_ = 0;
            rawEnd_ = static_cast<std::size_t>(got);
            // The step below still runs at the end of the input: a decoder may hold output it had
            // no room for, and xz has to be told that the input is over.
            rawEnded_ = got == 0;
        }
        const std::size_t before = rawBegin_;
        std::string why;
        const std::size_t produced = step(into, size, why);
        if (!why.empty()) {
            // If 300 bytes came out before the damage, this call returns 300 and the next one -1
            // with the text kept here.
            if (produced != 0) {
                pending_ = why;
                return static_cast<long>(produced);
            }
            error = why;
            return -1;
        }
        if (produced != 0) return static_cast<long>(produced);
        if (rawBegin_ == rawEnd_ && rawEnded_) {
            // Nothing is left to read or to hand over, so only the reader can tell a whole file
            // from one cut in the middle of a stream.
            if (complete()) return 0;
            error = damaged(kindName(), "it ends early");
            return -1;
        }
        // Input is left, but the step neither used nor produced anything; the next would do the
        // same, and the loop would never end. An empty raw_ is no such case, as it is refilled on
        // the next round.
        if (rawBegin_ == before && rawBegin_ != rawEnd_) {
            error = damaged(kindName(), "it cannot be decompressed");
            return -1;
        }
    }
}

} // namespace parse_date
