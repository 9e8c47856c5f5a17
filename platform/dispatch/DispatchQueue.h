#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

// The main dispatch queue: blocks posted from any thread run one at a time, in posting order,
// on the main thread, whenever the main thread's run loop (or a test) drains the queue.
class DispatchQueue {
  public:
    using Block = std::function<void()>;

    static DispatchQueue& main();

    // Any thread. Never runs the block before returning, also when called on the main thread.
    void async(Block block);

    // Main thread only. Runs queued blocks, including those they post, until none is left.
    // Returns how many ran.
    std::size_t runUntilIdle();

    // Main thread only. Waits up to `timeout` for a block to be queued, then runs until idle.
    // Returns how many ran (zero when the wait timed out).
    std::size_t waitAndRunUntilIdle(std::chrono::milliseconds timeout);

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

  private:
    DispatchQueue() = default;

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Block> blocks_;
};
