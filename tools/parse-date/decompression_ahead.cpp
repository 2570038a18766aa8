/*
 * Decompresses on a second thread through a ring of four blocks. run() fills a block from the
 * inner decompressor without holding the lock, then counts it in filled_; read() copies from the
 * oldest filled block and counts it in consumed_ once it is used up. Both counters only grow and
 * change under lock_, so their difference is the number of blocks waiting. An end or an error
 * travels as a block too, and so reaches the reader after the bytes before it.
 */
#include "decompression_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace parse_date {

std::unique_ptr<DecompressionAhead>
DecompressionAhead::start(std::unique_ptr<Decompressor>& inner) {
    // The count is 0 where it cannot be told, and that too leaves `inner` with the caller.
    if (std::thread::hardware_concurrency() < 2) return nullptr;
    // `inner` stays the caller's until the thread runs: out of memory or
    // of threads, the caller reads it itself.
    std::unique_ptr<DecompressionAhead> ahead;
    try {
        ahead.reset(new DecompressionAhead);
        ahead->inner_ = std::move(inner);
        ahead->thread_ = std::thread(&DecompressionAhead::run, ahead.get());
    } catch (const std::system_error&) {
        inner = std::move(ahead->inner_);
        return nullptr;
    } catch (const std::bad_alloc&) {
        if (ahead != nullptr && ahead->inner_ != nullptr) inner = std::move(ahead->inner_);
        return nullptr;
    }
    return ahead;
}

DecompressionAhead::DecompressionAhead() {
    for (Block& block : ring_) block.bytes.resize(blockSize);
}

DecompressionAhead::~DecompressionAhead() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // A read under way in the thread is waited for, since it still uses inner_ and ring_. After a
    // failed start there is no thread to join.
    if (thread_.joinable()) thread_.join();
}

void DecompressionAhead::run() {
    for (;;) {
        std::size_t next = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            // With filled_ 6 and consumed_ 2 all four blocks are taken: the next slot, 6 % 4 = 2,
            // is the one being read, so the thread waits.
            changed_.wait(guard, [this] { return stop_ || filled_ - consumed_ < blocks; });
            if (stop_) return;
            next = filled_ % blocks;
        }
        // The block is the thread's alone until it is counted as filled.
        Block& block = ring_[next];
        block.error.clear();
        try {
            block.got = inner_->read(block.bytes.data(), block.bytes.size(), block.error);
        } catch (const std::bad_alloc&) {
            block.got = -1;
            block.error = "out of memory while decompressing";
        }
        {
            const std::lock_guard<std::mutex> guard(lock_);
            ++filled_;
        }
        changed_.notify_all();
        if (block.got <= 0) return; // the end, or an error: nothing comes after it
    }
}

long DecompressionAhead::read(char* into, std::size_t size, std::string& error) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return filled_ != consumed_; });
    Block& block = ring_[consumed_ % blocks];
    guard.unlock();
    if (block.got < 0) {
        error = block.error;
        return -1;
    }
    // A last block, 0 or -1, is never counted as consumed, so every later call finds it again
    // instead of waiting for a thread that has ended.
    if (block.got == 0) return 0;
    const std::size_t take = std::min(size, static_cast<std::size_t>(block.got) - at_);
    std::memcpy(into, block.bytes.data() + at_, take);
    at_ += take;
    if (at_ == static_cast<std::size_t>(block.got)) {
        at_ = 0;
        guard.lock();
        ++consumed_;
        guard.unlock();
        changed_.notify_all();
    }
    return static_cast<long>(take);
}

} // namespace parse_date
