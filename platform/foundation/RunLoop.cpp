#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::addInputSource() {
    std::lock_guard lock(mutex_);
    ++inputSources_;
}

void RunLoop::removeInputSource() {
    {
        std::lock_guard lock(mutex_);
        if (inputSources_ == 0) {
            // Counting below zero would keep the loop waiting forever.
            std::fprintf(stderr, "RunLoop: input source removed that was never added\n");
            std::abort();
        }
        --inputSources_;
    }
    // Wakes a loop that waits for work, so it notices the source is gone.
    DispatchQueue::main().async([] {});
}

bool RunLoop::hasInputSources() {
    std::lock_guard lock(mutex_);
    return inputSources_ > 0;
}

void RunLoop::markRunFailed() { runFailed_ = true; }

bool RunLoop::run() {
    DispatchQueue& queue = DispatchQueue::main();
    for (;;) {
        // Read before draining: whatever a source posted before it went is queued by then.
        const bool sourcesLeft = hasInputSources();
        const std::size_t ran = queue.runUntilIdle();
        if (!sourcesLeft && ran == 0) {
            return !runFailed_.exchange(false);
        }
        if (sourcesLeft) {
            queue.waitAndRunUntilIdle(std::chrono::milliseconds(100));
        }
    }
}
