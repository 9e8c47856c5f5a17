#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSProgress.h"

// One clipboard item that provides its data on request, asynchronously. What a load delivers is
// decided by the `Loader` given at construction, which runs on one of a few load threads shared
// by all items: it may return data, nothing, zero bytes, an error or both, read a file, or block
// until a test lets it go; if it throws, the load fails with what it threw. A loader that comes
// to hold much memory reserves it first, so that many loads at once hold a bounded amount.
class NSItemProvider : public NSObject {
  public:
    struct Delivery {
        std::optional<Data> data;
        std::shared_ptr<NSError> error;
    };
    using Loader = std::function<Delivery()>;
    using CompletionHandler = std::function<void(std::optional<Data>, std::shared_ptr<NSError>)>;

    NSItemProvider(std::vector<std::string> registeredTypeIdentifiers,
                   std::optional<std::string> suggestedName, Loader loader);

    const std::vector<std::string>& registeredTypeIdentifiers() const { return typeIdentifiers_; }
    // This stand-in knows no type hierarchy: a type conforms only to itself.
    bool hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const;
    std::optional<std::string> suggestedName() const;

    // Runs the loader on a load thread, never the caller's, and calls `completion` once there with
    // what it delivered; a type the item can't provide gives an error instead. Loads beyond the
    // number of load threads wait for one to come free.
    std::shared_ptr<NSProgress> loadDataRepresentationForTypeIdentifier(
        const std::string& typeIdentifier, CompletionHandler completion);

    int conformanceQueries() const { return conformanceQueries_; }
    int suggestedNameReads() const { return suggestedNameReads_; }

    // Waits up to `timeout` until every load started so far has called and released its
    // completion; false when some load is still waiting or running.
    static bool waitForAllLoadsToFinish(std::chrono::milliseconds timeout);
    // The same without a limit, for loads that cannot block for good.
    static void waitForAllLoadsToFinish();
    // How many threads loads run on at most.
    static std::size_t loadThreadLimit();

    // Called by a loader before it comes to hold `bytes` (a file it reads, data it delivers):
    // waits until they fit beside what the other loads under way have reserved, or until no
    // other load holds any, so one load always runs. They stay reserved until the load's
    // completion has returned. Outside a loader it does nothing.
    static void reserveLoadMemory(std::size_t bytes);
    // What the loads under way reserve together at most, but for one load larger than that.
    static std::size_t loadMemoryLimit();

  private:
    bool provides(const std::string& typeIdentifier) const;

    const std::vector<std::string> typeIdentifiers_;
    const std::optional<std::string> suggestedName_;
    const Loader loader_;
    mutable std::atomic<int> conformanceQueries_ = 0;
    mutable std::atomic<int> suggestedNameReads_ = 0;
};
