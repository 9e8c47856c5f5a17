/*
 * Every queue keeps its blocks in one deque guarded by a mutex and a condition variable; async
 * appends and notifies. A serial queue's own thread waits in serve and takes blocks one by one.
 * The main queue has no thread and is emptied from the main thread by runUntilIdle. Blocks always
 * run with the lock released, through run, which prints any exception instead of letting it
 * escape. A serial queue's destructor sets stopping_, wakes serve and joins once serve has emptied
 * the deque.
 */
#include "platform/dispatch/DispatchQueue.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <utility>

#include "platform/dispatch/MainThread.h"

DispatchQueue& DispatchQueue::main() {
    // Built once on first use; its destructor returns early because it has no thread.
    static DispatchQueue queue{MainQueueTag{}};
    return queue;
}

// Starts no thread: blocks wait until the main thread drains them.
DispatchQueue::DispatchQueue(MainQueueTag) : label_("main"), isMain_(true) {}

DispatchQueue::DispatchQueue(std::string label)
    : label_(std::move(label)), isMain_(false), thread_([this] { serve(); }) {}

DispatchQueue::~DispatchQueue() {
    if (isMain_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes serve so it can finish the queue and return.
    queued_.notify_all();
    thread_.join();
}

void DispatchQueue::async(Block block) {
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    // notify_all wakes whoever waits: serve on a serial queue, waitAndRunUntilIdle on the main
    // queue.
    queued_.notify_all();
}

void DispatchQueue::sync(Block block) {
    std::promise<void> done;
    // The block and promise are captured by reference; they live on this frame until the future's
    // get returns after the block has run.
    async([&] {
        try {
            block();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // Rethrows the block's exception on the calling thread.
    done.get_future().get();
}

void DispatchQueue::run(const Block& block) const {
    try {
        block();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "a block on queue \"%s\" failed: %s\n", label_.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "a block on queue \"%s\" failed\n", label_.c_str());
    }
}

void DispatchQueue::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
        // The predicate lets serve return only once blocks_ is empty, so blocks queued before
        // stopping still run first.
        if (blocks_.empty()) {
            return;  // stopping, and everything queued has run
        }
        Block block = std::move(blocks_.front());
        blocks_.pop_front();
        // Unlocked while running so the block can post to this same queue without deadlock.
        lock.unlock();
        run(block);
        lock.lock();
    }
}

void DispatchQueue::requireMainQueueOnMainThread(const char* operation) const {
    if (!isMain_ || !isMainThread()) {
        std::fprintf(stderr, "DispatchQueue::%s is for the main queue on the main thread\n",
                     operation);
        std::abort();
    }
}

std::size_t DispatchQueue::runUntilIdle() {
    requireMainQueueOnMainThread("runUntilIdle");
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
        run(block);
        ++ran;
    }
}

std::size_t DispatchQueue::waitAndRunUntilIdle(std::chrono::milliseconds timeout) {
    requireMainQueueOnMainThread("waitAndRunUntilIdle");
    {
        std::unique_lock lock(mutex_);
        // False only when the timeout passes with the deque still empty; an already queued block
        // makes it return at once.
        if (!queued_.wait_for(lock, timeout, [this] { return !blocks_.empty(); })) {
            return 0;
        }
    }
    return runUntilIdle();
}
