// A decompressor run on a thread of its own, a few blocks ahead of the
// lines that read it: on two cores decompressing and parsing overlap, as they
// do in `xzcat FILE | parse-date`, where the pipe gives them a core each.
#ifndef PARSE_DATE_DECOMPRESSION_AHEAD_H
#define PARSE_DATE_DECOMPRESSION_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decompressor.h"

namespace parse_date {

class DecompressionAhead {
  public:
    // Starts the thread over `inner`, which reads a regular file: a read
    // from it ends, so stopping early never waits on a writer. Null when
    // no thread can be had (the caller reads `inner` itself, given back).
    static std::unique_ptr<DecompressionAhead> start(std::unique_ptr<Decompressor>& inner);

    DecompressionAhead(const DecompressionAhead&) = delete;
    DecompressionAhead& operator=(const DecompressionAhead&) = delete;
    ~DecompressionAhead();

    // As Decompressor::read, in the same order, with the same errors.
    long read(char* into, std::size_t size, std::string& error);

  private:
    DecompressionAhead();
    void run();

    struct Block {
        std::vector<char> bytes;
        long got = 0; // as Decompressor::read returned it
        std::string error;
    };
    static constexpr std::size_t blocks = 4;
    static constexpr std::size_t blockSize = 1 << 18;

    std::unique_ptr<Decompressor> inner_;
    Block ring_[blocks];
    std::mutex lock_;
    std::condition_variable changed_;
    std::size_t filled_ = 0;   // blocks the thread has filled, in all
    std::size_t consumed_ = 0; // blocks the reader is done with, in all
    bool stop_ = false;
    std::size_t at_ = 0; // in the reader's current block
    std::thread thread_;
};

} // namespace parse_date

#endif // PARSE_DATE_DECOMPRESSION_AHEAD_H
