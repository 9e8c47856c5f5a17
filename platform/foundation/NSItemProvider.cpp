#include "platform/foundation/NSItemProvider.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// What the loads under way may hold together, in bytes reserved by their loaders: a few
// documents, each held a few times over while it is encoded and answered.
constexpr std::size_t loadMemoryBudget = std::size_t{128} << 20;

// Runs the loads' work on a bounded number of threads, started as loads need them. Never
// destroyed, and its threads never joined: a load stuck at the end of the process must not hold
// up its exit, and what the threads use is never torn down under them.
class LoadPool {
  public:
    static LoadPool& shared() {
        static LoadPool* const pool = new LoadPool;
        return *pool;
    }

    std::size_t threadLimit() const { return threadLimit_; }

    void start(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        ++unfinished_;
        if (idle_ < queue_.size() && threads_ < threadLimit_) {
            startThread();
        }
        queued_.notify_one();
    }

    bool waitForAll(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, timeout, [this] { return unfinished_ == 0; });
    }

    void waitForAll() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return unfinished_ == 0; });
    }

    // Load thread. First reservations are granted in the order they are asked for, so a large
    // one is not passed over for ever by smaller ones. A load that holds a reservation already
    // gets more at once: the loads waiting may be waiting for it.
    void reserve(std::size_t bytes) {
        if (reservedByThisLoad == nullptr) {
            return;  // not a load
        }
        std::unique_lock lock(mutex_);
        if (*reservedByThisLoad == 0) {
            const std::uint64_t ticket = nextTicket_++;
            budgetFreed_.wait(lock, [&] {
                // Written so that no sum of file lengths can overflow.
                return ticket == servedTicket_ &&
                       (reserved_ == 0 ||
                        (reserved_ <= loadMemoryBudget && bytes <= loadMemoryBudget - reserved_));
            });
            ++servedTicket_;
        }
        reserved_ += bytes;
        *reservedByThisLoad += bytes;
        budgetFreed_.notify_all();  // the next ticket may fit too
    }

  private:
    LoadPool() = default;

    // Caller holds mutex_. A thread that cannot be made leaves the work to the threads there are.
    void startThread() {
        try {
            std::thread([this] { serve(); }).detach();
            ++threads_;
        } catch (const std::system_error& error) {
            if (threads_ == 0) {
                std::fprintf(stderr, "no thread for clipboard loads: %s\n", error.what());
            }
        }
    }

    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            queued_.wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            std::function<void()> work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::size_t reserved = 0;
            reservedByThisLoad = &reserved;
            run(work);
            work = nullptr;  // releases what the completion holds before the load counts as done
            reservedByThisLoad = nullptr;
            lock.lock();
            if (reserved > 0) {
                reserved_ -= reserved;
                budgetFreed_.notify_all();
            }
            --unfinished_;
            if (unfinished_ == 0) {
                finished_.notify_all();
            }
        }
    }

    // Whatever a completion throws ends neither the thread nor the program.
    static void run(const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "a clipboard load's completion failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "a clipboard load's completion failed\n");
        }
    }

    // Enough that a few loads waiting on slow files do not hold up the rest.
    const std::size_t threadLimit_ = std::max<std::size_t>(4, std::thread::hardware_concurrency());
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::condition_variable budgetFreed_;
    std::deque<std::function<void()>> queue_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    std::size_t unfinished_ = 0;  // queued or running
    std::size_t reserved_ = 0;    // by the loads under way, until their completions are done
    std::uint64_t nextTicket_ = 0;
    std::uint64_t servedTicket_ = 0;

    // What the load running on this thread has reserved; null on any other thread.
    static thread_local std::size_t* reservedByThisLoad;
};

thread_local std::size_t* LoadPool::reservedByThisLoad = nullptr;

// What the loader delivers; a loader that throws delivers a failed load.
NSItemProvider::Delivery deliveryOf(const NSItemProvider::Loader& loader) {
    try {
        return loader();
    } catch (const std::exception& error) {
        return {std::nullopt, std::make_shared<NSError>(error.what())};
    } catch (...) {
        return {std::nullopt, std::make_shared<NSError>("the load failed")};
    }
}

}  // namespace

NSItemProvider::NSItemProvider(std::vector<std::string> registeredTypeIdentifiers,
                               std::optional<std::string> suggestedName, Loader loader)
    : typeIdentifiers_(std::move(registeredTypeIdentifiers)),
      suggestedName_(std::move(suggestedName)),
      loader_(std::move(loader)) {}

bool NSItemProvider::hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const {
    ++conformanceQueries_;
    return provides(typeIdentifier);
}

bool NSItemProvider::provides(const std::string& typeIdentifier) const {
    return std::find(typeIdentifiers_.begin(), typeIdentifiers_.end(), typeIdentifier) !=
           typeIdentifiers_.end();
}

std::optional<std::string> NSItemProvider::suggestedName() const {
    ++suggestedNameReads_;
    return suggestedName_;
}

std::shared_ptr<NSProgress> NSItemProvider::loadDataRepresentationForTypeIdentifier(
    const std::string& typeIdentifier, CompletionHandler completion) {
    LoadPool::shared().start([loader = loader_, provides = provides(typeIdentifier), typeIdentifier,
                              completion = std::move(completion)]() mutable {
        auto delivery =
            provides ? deliveryOf(loader)
                     : Delivery{std::nullopt,
                                std::make_shared<NSError>("no data of type " + typeIdentifier)};
        completion(std::move(delivery.data), std::move(delivery.error));
    });
    return std::make_shared<NSProgress>();
}

bool NSItemProvider::waitForAllLoadsToFinish(std::chrono::milliseconds timeout) {
    return LoadPool::shared().waitForAll(timeout);
}

void NSItemProvider::waitForAllLoadsToFinish() { LoadPool::shared().waitForAll(); }

void NSItemProvider::reserveLoadMemory(std::size_t bytes) { LoadPool::shared().reserve(bytes); }

std::size_t NSItemProvider::loadMemoryLimit() { return loadMemoryBudget; }

std::size_t NSItemProvider::loadThreadLimit() { return LoadPool::shared().threadLimit(); }
