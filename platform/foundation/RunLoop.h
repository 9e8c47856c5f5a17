#pragma once

#include <cstddef>
#include <mutex>

// The main thread's run loop. It runs the main queue and ends once the queue is idle and no input
// source is registered. A source of outside work registers before it may post to the main queue
// and unregisters when it has nothing more to post; until then the loop waits instead of ending.
class RunLoop {
  public:
    static RunLoop& main();

    // Any thread.
    void addInputSource();
    // Any thread. Work the source posted before this call still runs before the loop ends.
    void removeInputSource();

    // Main thread only.
    void run();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

  private:
    RunLoop() = default;

    bool hasInputSources();

    std::mutex mutex_;
    std::size_t inputSources_ = 0;
};
