/*
 * Reads a descriptor on its own thread, splits the input at line breaks and posts each line to the
 * main queue with an in-flight token. The shared Flow, under its mutex, counts the lines and bytes
 * whose tokens are still alive. At either limit the reader blocks until the main thread releases
 * enough of them. stop() ends both that wait and a pending poll, and the end is posted once with
 * any failure text.
 */
#include "platform/web_runtime/LineReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;
// Enough to keep the main thread and the plugins busy; little memory next to a document.
constexpr std::size_t maxLinesInFlight = 1024;
constexpr std::size_t maxBytesInFlight = std::size_t{16} << 20;

}  // namespace

// Example: a reader stopped at 1024 lines resumes at 512 lines and at most 8 MiB, or once nothing
// is in flight; that last case lets a single line over 16 MiB through.
bool LineReader::Flow::drained() const {
    return lines == 0 || (lines <= maxLinesInFlight / 2 && bytes <= maxBytesInFlight / 2);
}

// F_GETFD only tests that fd is an open descriptor; a closed one makes read() end at once with
// EBADF.
LineReader::LineReader(int fd, LineHandler onLine, EndHandler onEnd, WaitHandler onWait)
    : fd_(fd),
      inputOpen_(::fcntl(fd, F_GETFD) >= 0),
      wake_(::eventfd(0, EFD_CLOEXEC)),
      onLine_(std::move(onLine)),
      onEnd_(std::move(onEnd)),
      onWait_(std::move(onWait)),
      thread_([this] { read(); }) {}

// stop() must come before join, or the thread could stay blocked in poll or in handOn's wait.
LineReader::~LineReader() {
    stop();
    thread_.join();
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

void LineReader::stop() {
    {
        std::lock_guard lock(flow_->mutex);
        flow_->stopping = true;
    }
    flow_->released.notify_all();
    const std::uint64_t one = 1;
    // Makes the eventfd counter nonzero, so readBlock's poll returns and reports 0; a failed write
    // is ignored.
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void LineReader::read() {
    const auto block = std::make_unique_for_overwrite<char[]>(blockSize);
    LineBuffer partial;  // the line read so far, whose end has not come yet
    std::optional<std::string> failure;
    if (!inputOpen_) {
        failure = std::strerror(EBADF);
    }
    bool stopped = !inputOpen_;
    while (!stopped) try {
            // A line longer than a block is read into its own end, not copied there.
            const bool intoLine = partial.size() >= blockSize;
            // Example: with a 1 MiB partial line, room grows the buffer to at least 2 MiB and the
            // read lands straight past the line's end.
            char* const target = intoLine ? partial.room(blockSize) : block.get();
            const long got = readBlock(target, failure);
            if (got <= 0) {
                // readBlock returns 0 both at end of input and when woken by stop(); after a stop,
                // handOn refuses the line.
                if (got == 0 && !partial.empty()) {
                    handOn(std::move(partial));  // a last line without its line break
                }
                break;
            }
            std::string_view rest(target, static_cast<std::size_t>(got));
            if (intoLine) {
                const auto end = rest.find('\n');
                if (end == std::string_view::npos) {
                    partial.extend(rest.size());
                    continue;
                }
                // What follows the line's end goes on as a block read.
                const std::size_t after = rest.size() - end - 1;
                std::memcpy(block.get(), rest.data() + end + 1, after);
                partial.extend(end);
                rest = {block.get(), after};
                stopped = !handOn(std::move(partial));
            }
            for (auto end = rest.find('\n'); end != std::string_view::npos && !stopped;
                 end = rest.find('\n')) {
                LineBuffer line;
                // A line that lies wholly within this read is copied out; a line that began in an
                // earlier read completes the partial line instead.
                if (partial.empty()) {
                    line = LineBuffer(rest.substr(0, end));
                } else {
                    partial.append(rest.substr(0, end));
                    line = std::move(partial);
                }
                rest.remove_prefix(end + 1);
                stopped = !handOn(std::move(line));
            }
            // Whatever follows the last line break starts the next partial line.
            partial.append(rest);
        } catch (const std::bad_alloc&) {
            failure = "a line too long for memory";
            break;
        }
    // A copy: the notice may end the reader while it runs.
    DispatchQueue::main().async([onEnd = onEnd_, failure = std::move(failure)] { onEnd(failure); });
}

long LineReader::readBlock(char* block, std::optional<std::string>& failure) {
    for (;;) {
        pollfd ready[] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = std::strerror(errno);
            return -1;
        }
        // The wake is checked first: after stop(), no further input is read even if some is ready.
        if (ready[1].revents != 0) {
            return 0;
        }
        const ssize_t got = ::read(fd_, block, blockSize);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR && errno != EAGAIN) {
            failure = std::strerror(errno);
            return -1;
        }
    }
}

bool LineReader::handOn(LineBuffer line) {
    const std::size_t bytes = line.size();
    {
        std::unique_lock lock(flow_->mutex);
        if (flow_->lines >= maxLinesInFlight || flow_->bytes >= maxBytesInFlight) {
            flow_->readerWaits = true;
            // One line always goes, however long it is.
            while (!flow_->stopping && !flow_->drained()) {
                // Only one wait notice is queued at a time. It is cleared when it runs, so on its
                // next wake the reader may post another.
                if (onWait_ && !flow_->waitNoticeQueued) {
                    flow_->waitNoticeQueued = true;
                    DispatchQueue::main().async([flow = flow_, onWait = onWait_] {
                        {
                            std::lock_guard lock(flow->mutex);
                            flow->waitNoticeQueued = false;
                        }
                        onWait();
                    });
                }
                flow_->released.wait(lock);
            }
            flow_->readerWaits = false;
        }
        // A stop ends the wait and drops this line, and the false return ends the read loop.
        if (flow_->stopping) {
            return false;
        }
        ++flow_->lines;
        flow_->bytes += bytes;
    }
    // When the token is destroyed, its deleter gives back this line's count and bytes. It holds
    // its own copy of flow_, so the counters stay valid even after the reader is gone.
    InFlight inFlight(flow_.get(), [flow = flow_, bytes](const void*) {
        std::lock_guard lock(flow->mutex);
        --flow->lines;
        flow->bytes -= bytes;
        // Woken to go on, or to say again that it waits.
        if (flow->readerWaits && (flow->drained() || !flow->waitNoticeQueued)) {
            flow->released.notify_all();
        }
    });
    // Releases the room that doubling reserved before the line waits in the queue; the bytes
    // counted above are the line's size, not its capacity.
    line.shrinkToFit();
    DispatchQueue::main().async(
        [this, line = std::move(line), inFlight = std::move(inFlight)]() mutable {
            onLine_(std::move(line), std::move(inFlight));
        });
    return true;
}
