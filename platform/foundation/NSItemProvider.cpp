#include "platform/foundation/NSItemProvider.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

// Owns the threads of all loads, so none outlives the process unjoined: finished ones are joined
// when the next load starts or on a wait, and the rest when the process ends.
class LoadThreads {
  public:
    ~LoadThreads() {
        std::list<Load> running;
        {
            std::lock_guard lock(mutex_);
            running.splice(running.end(), loads_);  // nodes stay put for their threads
        }
        for (auto& load : running) {
            load.thread.join();  // without the lock, which each thread takes to finish
        }
    }

    void start(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        joinFinished();
        auto& load = loads_.emplace_back();
        load.thread = std::thread([this, &load, work = std::move(work)]() mutable {
            work();
            work = nullptr;  // releases what the completion holds before the load counts as done
            {
                std::lock_guard lock(mutex_);
                load.finished = true;
            }
            finished_.notify_all();
        });
    }

    bool waitForAll(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const bool allFinished = finished_.wait_for(lock, timeout, [this] {
            return std::all_of(loads_.begin(), loads_.end(),
                               [](const Load& load) { return load.finished; });
        });
        joinFinished();
        return allFinished;
    }

  private:
    struct Load {
        std::thread thread;
        bool finished = false;
    };

    // Caller holds mutex_; a finished thread no longer needs it.
    void joinFinished() {
        loads_.remove_if([](Load& load) {
            if (load.finished) {
                load.thread.join();
            }
            return load.finished;
        });
    }

    std::mutex mutex_;
    std::condition_variable finished_;
    std::list<Load> loads_;  // a list keeps each Load in place while its thread refers to it
};

LoadThreads& loadThreads() {
    static LoadThreads threads;
    return threads;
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
    loadThreads().start([loader = loader_, provides = provides(typeIdentifier), typeIdentifier,
                         completion = std::move(completion)]() mutable {
        auto delivery =
            provides ? loader()
                     : Delivery{std::nullopt,
                                std::make_shared<NSError>("no data of type " + typeIdentifier)};
        completion(std::move(delivery.data), std::move(delivery.error));
    });
    return std::make_shared<NSProgress>();
}

bool NSItemProvider::waitForAllLoadsToFinish(std::chrono::milliseconds timeout) {
    return loadThreads().waitForAll(timeout);
}
