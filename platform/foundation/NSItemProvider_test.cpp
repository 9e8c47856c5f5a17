/*
 * Exercises NSItemProvider's asynchronous loads through futures that completions fill, checking
 * that loads run off the caller's thread, deliver what the loader returns, and fail with an error
 * for a type not provided without running the loader. Further tests bound the threads and the
 * memory loads use, and show that a throwing loader or completion spoils only its own load.
 * Another shows that the process exits while a load is blocked. TearDown waits for every load, so
 * no load outlives the locals that a test's loaders capture by reference.
 */
#include "platform/foundation/NSItemProvider.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Delivered {
    std::optional<Data> data;
    std::shared_ptr<NSError> error;
    std::thread::id thread;
};

class NSItemProviderTest : public testing::Test {
  protected:
    void TearDown() override { ASSERT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s)); }

    // Loads `typeIdentifier` and gives what the completion received, once it has run.
    std::future<Delivered> load(NSItemProvider& provider, const std::string& typeIdentifier) {
        // Held by shared_ptr because a promise cannot be copied while the completion must be a
        // copyable std::function; it is fulfilled once, along with the completion's thread.
        auto delivered = std::make_shared<std::promise<Delivered>>();
        EXPECT_NE(provider.loadDataRepresentationForTypeIdentifier(
                      typeIdentifier,
                      [delivered](std::optional<Data> data, std::shared_ptr<NSError> error) {
                          delivered->set_value(
                              {std::move(data), std::move(error), std::this_thread::get_id()});
                      }),
                  nullptr);
        return delivered->get_future();
    }
};

TEST_F(NSItemProviderTest, DeliversWhatItsLoaderGivesOnAThreadOfItsOwn) {
    const auto error = std::make_shared<NSError>("kaputt");
    NSItemProvider provider({"com.adobe.pdf"}, "Beleg", [error] {
        return NSItemProvider::Delivery{Data("%PDF"), error};
    });
    const Delivered delivered = load(provider, "com.adobe.pdf").get();
    ASSERT_TRUE(delivered.data);
    EXPECT_EQ(delivered.data->length(), 4u);
    // The same NSError object, not a copy: a load may deliver data and an error together.
    EXPECT_EQ(delivered.error, error);
    EXPECT_NE(delivered.thread, std::this_thread::get_id());
}

TEST_F(NSItemProviderTest, ATypeItCannotProvideGivesAnErrorWithoutRunningTheLoader) {
    bool loaderRan = false;
    NSItemProvider provider({"public.png"}, std::nullopt, [&loaderRan] {
        loaderRan = true;
        return NSItemProvider::Delivery{Data("png"), nullptr};
    });
    EXPECT_FALSE(provider.hasItemConformingToTypeIdentifier("com.adobe.pdf"));
    EXPECT_TRUE(provider.hasItemConformingToTypeIdentifier("public.png"));
    // Both queries count, whether they answer true or false.
    EXPECT_EQ(provider.conformanceQueries(), 2);
    const Delivered delivered = load(provider, "com.adobe.pdf").get();
    EXPECT_FALSE(delivered.data);
    EXPECT_NE(delivered.error, nullptr);
    EXPECT_FALSE(loaderRan);
}

TEST_F(NSItemProviderTest, WaitingForLoadsIsBoundedAndEndsWhenTheyHaveDelivered) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    NSItemProvider provider({"com.adobe.pdf"}, std::nullopt, [released] {
        released.wait();
        return NSItemProvider::Delivery{};
    });
    auto delivered = load(provider, "com.adobe.pdf");
    // The loader is blocked on the future, so the short wait gives up and reports false.
    EXPECT_FALSE(NSItemProvider::waitForAllLoadsToFinish(20ms));
    release.set_value();
    EXPECT_TRUE(NSItemProvider::waitForAllLoadsToFinish(5s));
    // A load counts as finished only after its completion has run, so the future is already set.
    EXPECT_EQ(delivered.wait_for(0s), std::future_status::ready);
}

TEST_F(NSItemProviderTest, ManyLoadsRunOnNoMoreThanTheLoadThreads) {
    // Over three times the number of threads, so most loads must wait for a thread to come free.
    const std::size_t loadCount = 3 * NSItemProvider::loadThreadLimit() + 1;
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    std::size_t running = 0;
    bool released = false;
    NSItemProvider provider({"com.adobe.pdf"}, std::nullopt, [&] {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return NSItemProvider::Delivery{Data("%PDF"), nullptr};
    });
    std::vector<std::future<Delivered>> deliveries;
    for (std::size_t i = 0; i < loadCount; ++i) {
        deliveries.push_back(load(provider, "com.adobe.pdf"));
    }
    {
        // Every load thread is taken by a held load; the others wait their turn.
        std::unique_lock lock(mutex);
        // Waits until as many loaders are held as there are load threads; with every thread
        // blocked, no further loader can start.
        ASSERT_TRUE(changed.wait_for(lock, 5s,
                                     [&] { return running == NSItemProvider::loadThreadLimit(); }));
        released = true;
    }
    changed.notify_all();
    for (auto& delivered : deliveries) {
        ASSERT_EQ(delivered.wait_for(5s), std::future_status::ready);
        EXPECT_TRUE(delivered.get().data);
    }
    // Every load's loader ran once, on at most loadThreadLimit distinct threads.
    EXPECT_EQ(running, loadCount);
    EXPECT_LE(threads.size(), NSItemProvider::loadThreadLimit());
}

TEST_F(NSItemProviderTest, ALoaderOrCompletionThatThrowsEndsOnlyItsOwnLoad) {
    // bad_alloc is a std::exception, so its what() text becomes the load's error.
    NSItemProvider throwing({"com.adobe.pdf"}, std::nullopt,
                            []() -> NSItemProvider::Delivery { throw std::bad_alloc(); });
    const Delivered failed = load(throwing, "com.adobe.pdf").get();
    EXPECT_FALSE(failed.data);
    EXPECT_NE(failed.error, nullptr);

    NSItemProvider provider({"com.adobe.pdf"}, std::nullopt, [] {
        return NSItemProvider::Delivery{Data("%PDF"), nullptr};
    });
    // One more throwing completion than there are load threads, so some thread runs two and must
    // survive the first.
    for (std::size_t i = 0; i < NSItemProvider::loadThreadLimit() + 1; ++i) {
        provider.loadDataRepresentationForTypeIdentifier(
            "com.adobe.pdf", [](std::optional<Data>, std::shared_ptr<NSError>) {
                throw std::runtime_error("Antwort nicht zustellbar");
            });
    }
    EXPECT_TRUE(load(provider, "com.adobe.pdf").get().data) << "the load threads still serve";
}

// Raised on one thread, awaited on another; shared, so a load may raise it however late.
struct Signal {
    std::promise<void> raised;
    std::shared_future<void> seen = raised.get_future().share();
    // True once raised within `timeout`; it can be asked repeatedly since the future is shared.
    bool within(std::chrono::milliseconds timeout) const {
        return seen.wait_for(timeout) == std::future_status::ready;
    }
};

TEST_F(NSItemProviderTest, LoadsHoldABoundedAmountTogetherAndOneAlwaysRuns) {
    // Not on a load thread, so nothing is reserved, even for SIZE_MAX.
    NSItemProvider::reserveLoadMemory(SIZE_MAX);  // outside a load: returns at once

    const auto completing = std::make_shared<Signal>();
    const auto completed = std::make_shared<Signal>();
    NSItemProvider large({"com.adobe.pdf"}, std::nullopt, [] {
        // Twice the limit, yet granted at once because no other load holds any memory.
        NSItemProvider::reserveLoadMemory(2 * NSItemProvider::loadMemoryLimit());
        NSItemProvider::reserveLoadMemory(1);  // a load that holds some gets more at once
        return NSItemProvider::Delivery{Data("%PDF"), nullptr};
    });
    // The reservation is held until the completion returns.
    large.loadDataRepresentationForTypeIdentifier(
        "com.adobe.pdf", [completing, completed](std::optional<Data>, std::shared_ptr<NSError>) {
            completing->raised.set_value();
            // Blocks the completion, keeping the large load's reservation until the test raises
            // `completed`.
            completed->seen.wait();
        });
    ASSERT_TRUE(completing->within(5s)) << "a load larger than the limit runs alone";

    const auto reserved = std::make_shared<Signal>();
    NSItemProvider small({"com.adobe.pdf"}, std::nullopt, [reserved] {
        // Waits: the large load holds more than the limit, so even one byte does not fit beside
        // it.
        NSItemProvider::reserveLoadMemory(1);
        reserved->raised.set_value();
        return NSItemProvider::Delivery{};
    });
    auto delivered = load(small, "com.adobe.pdf");
    EXPECT_FALSE(reserved->within(100ms)) << "nothing fits beside the large load";
    // Once this completion returns, its thread gives back the reservation and wakes the waiting
    // load.
    completed->raised.set_value();
    EXPECT_TRUE(reserved->within(5s));
    EXPECT_EQ(delivered.wait_for(5s), std::future_status::ready);
}

TEST(NSItemProviderExitTest, TheProcessEndsWhileALoadIsStuck) {
    // Threadsafe style runs the child in a freshly started process, since this process already has
    // load threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Pipes, not objects: the stuck load still uses them while `exit` tears objects
            // down.
            int entered[2];
            int never[2];
            if (::pipe(entered) != 0 || ::pipe(never) != 0) {
                // _Exit ends the child without exit handlers; codes 2 and 3 mark a failed setup,
                // apart from the 0 the test expects.
                std::_Exit(2);
            }
            const auto stuck = std::make_shared<NSItemProvider>(
                std::vector<std::string>{"com.adobe.pdf"}, std::nullopt,
                [entered = entered[1], never = never[0]] {
                    char byte = 0;
                    // Tells the main thread this loader runs, so the later std::exit happens while
                    // the load is blocked in the read below.
                    [[maybe_unused]] const auto written = ::write(entered, &byte, 1);
                    [[maybe_unused]] const auto read = ::read(never, &byte, 1);  // no writer
                    return NSItemProvider::Delivery{};
                });
            stuck->loadDataRepresentationForTypeIdentifier(
                "com.adobe.pdf", [](std::optional<Data>, std::shared_ptr<NSError>) {});
            char byte = 0;
            if (::read(entered[0], &byte, 1) != 1) {
                // Reached only if the loader's signal never arrived.
                std::_Exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(NSItemProviderTest, CountsReadsOfItsSuggestedName) {
    // No types registered; reading the name is counted apart from conformance queries.
    NSItemProvider provider({}, "Beleg", [] { return NSItemProvider::Delivery{}; });
    EXPECT_EQ(provider.suggestedNameReads(), 0);
    EXPECT_EQ(provider.suggestedName(), "Beleg");
    EXPECT_EQ(provider.suggestedNameReads(), 1);
}

}  // namespace
