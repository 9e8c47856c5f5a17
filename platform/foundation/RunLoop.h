#pragma once

#include <atomic>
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

    // Any thread. The run still ends as it would, and then reports that it failed: a source
    // whose outside end broke says so this way.
    void markRunFailed();

    // Main thread only. False when the run was marked failed.
    bool run();

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

  private:
    RunLoop() = default;

    bool hasInputSources();

    std::mutex mutex_;
    std::size_t inputSources_ = 0;
    std::atomic<bool> runFailed_ = false;
};
