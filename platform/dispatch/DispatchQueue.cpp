#include "platform/dispatch/DispatchQueue.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/dispatch/MainThread.h"

namespace {
void requireMainThread(const char* operation) {
    if (!isMainThread()) {
        std::fprintf(stderr, "DispatchQueue::%s called off the main thread\n", operation);
        std::abort();
    }
}
}  // namespace

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue queue;
    return queue;
}

void DispatchQueue::async(Block block) {
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    queued_.notify_one();
}

std::size_t DispatchQueue::runUntilIdle() {
    requireMainThread("runUntilIdle");
    std::size_t ran = 0;
    for (;;) {
        Block block;
        {
            std::lock_guard lock(mutex_);
            if (blocks_.empty()) {
                return ran;
            }
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        // Run outside the lock: a block may post further blocks.
        block();
        ++ran;
    }
}

std::size_t DispatchQueue::waitAndRunUntilIdle(std::chrono::milliseconds timeout) {
    requireMainThread("waitAndRunUntilIdle");
    {
        std::unique_lock lock(mutex_);
        if (!queued_.wait_for(lock, timeout, [this] { return !blocks_.empty(); })) {
            return 0;
        }
    }
    return runUntilIdle();
}
