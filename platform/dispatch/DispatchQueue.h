#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A serial dispatch queue: blocks posted from any thread run one at a time, in posting order.
// The main queue runs on the main thread whenever its run loop (or a test) drains it; any other
// queue runs its blocks on a thread of its own. A block that throws is reported on standard error
// and the queue goes on; it ends neither the queue's thread nor the program.
class DispatchQueue {
  public:
    using Block = std::function<void()>;

    static DispatchQueue& main();

    // A serial queue with a thread of its own. Destruction runs what is queued, then joins.
    explicit DispatchQueue(std::string label);
    ~DispatchQueue();

    // Any thread. Never runs the block before returning, also when called on the queue's thread.
    void async(Block block);

    // Any thread but the queue's own. Returns once the block has run, throwing what it threw.
    void sync(Block block);

    // Main queue, on the main thread only. Runs queued blocks, including those they post, until
    // none is left. Returns how many ran.
    std::size_t runUntilIdle();

    // Main queue, on the main thread only. Waits up to `timeout` for a block to be queued, then
    // runs until idle. Returns how many ran (zero when the wait timed out).
    std::size_t waitAndRunUntilIdle(std::chrono::milliseconds timeout);

    const std::string& label() const { return label_; }

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

  private:
    struct MainQueueTag {};
    explicit DispatchQueue(MainQueueTag);

    void requireMainQueueOnMainThread(const char* operation) const;
    void serve();
    void run(const Block& block) const;

    const std::string label_;
    const bool isMain_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Block> blocks_;
    bool stopping_ = false;
    std::thread thread_;  // only for queues other than the main one
};
