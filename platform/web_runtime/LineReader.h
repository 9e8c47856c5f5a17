#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/web_runtime/LineBuffer.h"

// Reads lines from a file descriptor on a thread of its own, in large blocks, and hands each to
// the main queue, in order, followed by one end-of-input notice. Lines in flight are bounded: a
// line counts until the last holder of its `InFlight` lets go, and the reader waits while too
// many lines or bytes count, so input piped at once cannot pile up in memory. While it waits it
// says so, again after each let-go that leaves it waiting, so that whatever holds a line only
// until more input comes can let go. Destruction stops reading and waits for the thread.
class LineReader {
  public:
    // Held by whatever still has to act on a line.
    using InFlight = std::shared_ptr<const void>;
    using LineHandler = std::function<void(LineBuffer line, InFlight inFlight)>;
    // Given why reading failed, or nothing at the end of input or once stopped.
    using EndHandler = std::function<void(std::optional<std::string> failure)>;
    // On the main queue, while the reader waits for lines in flight to be let go.
    using WaitHandler = std::function<void()>;

    LineReader(int fd, LineHandler onLine, EndHandler onEnd, WaitHandler onWait = {});
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Any thread. Ends reading; the end-of-input notice follows, also when a read was waiting.
    void stop();

  private:
    // Shared with the lines in flight, which may outlive the reader.
    struct Flow {
        std::mutex mutex;
        std::condition_variable released;
        std::size_t lines = 0;
        std::size_t bytes = 0;
        bool readerWaits = false;
        bool waitNoticeQueued = false;
        bool stopping = false;

        // Whether a waiting reader may go on; not at once, so it wakes once per many lines.
        bool drained() const;
    };

    void read();
    // Reads what is there; 0 at the end of input or once stopped, -1 on failure.
    long readBlock(char* block, std::optional<std::string>& failure);
    // Waits for room, then posts the line; false once stopped.
    bool handOn(LineBuffer line);

    const int fd_;
    // Checked first: a closed descriptor's number goes to the next one opened, the eventfd too.
    const bool inputOpen_;
    const int wake_;  // an eventfd that ends a read waiting for input
    const LineHandler onLine_;
    const EndHandler onEnd_;
    const WaitHandler onWait_;
    const std::shared_ptr<Flow> flow_ = std::make_shared<Flow>();
    std::thread thread_;
};
