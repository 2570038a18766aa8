// The compressed formats rotated logs come in (gzip, xz, zstd, bzip2), told
// apart by their magic numbers and read as their own tools read them:
// streams or frames one after another as one text, damage reported once the
// bytes decompressed before it have been handed over.
#ifndef PARSE_DATE_DECOMPRESSOR_H
#define PARSE_DATE_DECOMPRESSOR_H

#include <cstddef>
#include <memory>
#include <string>

namespace parse_date {

class Decompressor {
  public:
    enum class Kind { none, gzip, xz, zstd, bzip2 };

    // The longest magic number.
    static constexpr std::size_t longestMagic = 6;

    // What the first `size` bytes of a stream say: a kind, `none`, or
    // (through `needMore`) that more bytes are needed to tell.
    static Kind sniff(const unsigned char* bytes, std::size_t size, bool& needMore);

    static const char* nameOf(Kind kind);
    // The formats this build reads, as a message gives them: "it reads
    // gzip, xz", or "it reads no compressed input".
    static const char* readsText();

    // A decompressor of `kind` reading `fd`, fed first the `size` bytes
    // already read from it; null with `error` set when it cannot start.
    static std::unique_ptr<Decompressor> start(Kind kind, int fd, const unsigned char* first,
                                               std::size_t size, std::string& error);

    virtual ~Decompressor() = default;

    // Up to `size` decompressed bytes: their number, 0 at the end, or -1
    // with `error` set. Bytes decompressed before damage come first; the
    // error then comes with the next call.
    long read(char* into, std::size_t size, std::string& error);

  protected:
    Decompressor(Kind kind, int fd, const unsigned char* first, std::size_t size);

    // Decompresses into [into, into + size) from the raw bytes at
    // raw_ + rawBegin_ (to rawEnd_, which it moves past what it used):
    // bytes written, with `why` set on damage.
    virtual std::size_t step(char* into, std::size_t size, std::string& why) = 0;

    // Whether the data ended where it may: after a whole stream or frame.
    virtual bool complete() const = 0;

    unsigned char raw_[1 << 16];
    std::size_t rawBegin_ = 0;
    std::size_t rawEnd_ = 0;
    bool rawEnded_ = false;

  private:
    const char* kindName() const { return nameOf(kind_); }

    Kind kind_;
    int fd_;
    std::string pending_; // an error found while bytes came out
};

} // namespace parse_date

#endif // PARSE_DATE_DECOMPRESSOR_H
