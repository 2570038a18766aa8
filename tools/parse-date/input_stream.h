// The bytes of one input as a line reader wants them: read as they come,
// or decompressed when the stream begins with the magic number of gzip, xz,
// zstd or bzip2, as their own tools read them (streams one after another).
// The first lines can be read ahead and looked at, then read again.
#ifndef PARSE_DATE_INPUT_STREAM_H
#define PARSE_DATE_INPUT_STREAM_H

#include <cstddef>
#include <memory>
#include <string>

#include "decompression_ahead.h"
#include "decompressor.h"

namespace parse_date {

class InputStream {
  public:
    // Reads `fd`, which the caller opens and closes.
    explicit InputStream(int fd);
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    ~InputStream();

    // Up to `size` bytes, as soon as some are there: their number, 0 at the
    // end, -1 on an error, which error() then words. Bytes decompressed
    // before damage are handed over first.
    long read(char* into, std::size_t size);

    // Whether the stream is compressed; reads its first bytes to know.
    bool compressed();

    // How: gzip, xz, zstd or bzip2 (after compressed()).
    const char* compression() const { return Decompressor::nameOf(kind_); }

    // Reads ahead until `lines` newlines or `limit` bytes have come, or
    // the stream ends, and keeps them: read() hands them over again, and
    // then any error that stopped the reading.
    const std::string& head(std::size_t lines, std::size_t limit);

    // Whole lines from the middle and the end of a plain regular file
    // whose head() did not reach its end, up to `lines` and `bytes` from
    // each place, appended to `out`; nothing for a pipe, standard input or
    // a compressed stream. What read() hands over is not changed.
    void sampleLater(std::size_t lines, std::size_t bytes, std::string& out);

    const std::string& error() const { return error_; }

  private:
    long readRaw(char* into, std::size_t size);

    int fd_;
    bool sniffed_ = false;
    Decompressor::Kind kind_ = Decompressor::Kind::none;
    std::string error_;
    bool failed_ = false;
    // Bytes read to tell a compressed stream from text, not yet handed over.
    unsigned char sniff_[Decompressor::longestMagic] = {};
    std::size_t sniffBegin_ = 0;
    std::size_t sniffEnd_ = 0;
    std::unique_ptr<Decompressor> decompressor_;
    std::unique_ptr<DecompressionAhead> ahead_; // over decompressor_, where it runs ahead
    std::string head_;
    std::size_t headBegin_ = 0;
    bool headReachedEnd_ = false;
};

} // namespace parse_date

#endif // PARSE_DATE_INPUT_STREAM_H
