/*
 * Covers the main queue, which runs only when drained by hand on the main thread, and serial
 * queues with threads of their own. The main-queue fixture drains before and after each test so
 * leftover blocks cannot run inside another test. Death tests check the abort message
 * requireMainQueueOnMainThread prints.
 */
#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/MainThread.h"

namespace {

class MainQueueTest : public ::testing::Test {
  protected:
    void SetUp() override { DispatchQueue::main().runUntilIdle(); }
    void TearDown() override { DispatchQueue::main().runUntilIdle(); }
};

TEST_F(MainQueueTest, NothingRunsUntilTheQueueIsDrained) {
    bool ran = false;
    DispatchQueue::main().async([&] { ran = true; });
    EXPECT_FALSE(ran);
    // The count is the number of blocks run; a second drain finds nothing.
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 1u);
    EXPECT_TRUE(ran);
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 0u);
}

// Block 1 posts 3 while draining, after 2 is already queued, so 3 lands behind 2: the order is 1,
// 2, 3.
TEST_F(MainQueueTest, BlocksRunInPostingOrderIncludingThosePostedWhileDraining) {
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        DispatchQueue::main().async([&] { order.push_back(3); });
    });
    DispatchQueue::main().async([&] { order.push_back(2); });
    DispatchQueue::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainQueueTest, BlocksPostedFromOtherThreadsRunOnTheMainThreadOnly) {
    constexpr int threads = 8;
    constexpr int blocksPerThread = 100;
    std::atomic<int> offMain{0};
    // Needs no lock because every block that writes it runs on the main thread.
    std::vector<std::vector<int>> seen(threads);  // touched only on the main thread
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            EXPECT_FALSE(isMainThread());
            for (int i = 0; i < blocksPerThread; ++i) {
                DispatchQueue::main().async([&, t, i] {
                    if (!isMainThread()) {
                        ++offMain;
                    }
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    // 8 threads times 100 blocks gives 800 blocks run in one drain.
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), std::size_t{threads * blocksPerThread});
    EXPECT_EQ(offMain, 0);
    for (const auto& perThread : seen) {
        ASSERT_EQ(perThread.size(), std::size_t{blocksPerThread});
        for (int i = 0; i < blocksPerThread; ++i) {
            // Only each poster's own order is fixed; how the threads interleave is not.
            EXPECT_EQ(perThread[i], i);  // each poster's blocks keep their order
        }
    }
}

TEST_F(MainQueueTest, WaitingReturnsOnceABlockArrivesFromAnotherThread) {
    bool ran = false;
    auto poster =
        std::async(std::launch::async, [&] { DispatchQueue::main().async([&] { ran = true; }); });
    std::size_t count = 0;
    // Retries because the poster may not have posted yet; a timed-out wait returns 0 and the loop
    // goes on, for up to 100 waits of 100 ms.
    for (int attempt = 0; attempt < 100 && count == 0; ++attempt) {
        count = DispatchQueue::main().waitAndRunUntilIdle(std::chrono::milliseconds(100));
    }
    poster.get();
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(ran);
    // Nothing is left, so the short wait times out and returns 0.
    EXPECT_EQ(DispatchQueue::main().waitAndRunUntilIdle(std::chrono::milliseconds(1)), 0u);
}

TEST(MainThreadTest, TellsTheMainThreadFromOthers) {
    EXPECT_TRUE(isMainThread());
    EXPECT_FALSE(std::async(std::launch::async, isMainThread).get());
}

TEST(MainQueueDeathTest, DrainingOffTheMainThreadStopsTheProgram) {
    // The threadsafe style runs the death statement in a freshly started child, since this process
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The drain runs on a std::async thread, not the main one, so the check aborts.
    EXPECT_DEATH(std::async(std::launch::async, [] { DispatchQueue::main().runUntilIdle(); }).get(),
                 "for the main queue on the main thread");
}

TEST(SerialQueueTest, RunsBlocksInOrderOnOneThreadOfItsOwn) {
    std::vector<int> order;
    std::thread::id queueThread;
    bool allOnOneThread = true;
    {
        DispatchQueue queue("test.serial");
        for (int i = 0; i < 100; ++i) {
            queue.async([&, i] {
                if (i == 0) {
                    // The first block's thread is taken as the queue's; every later block is
                    // compared with it.
                    queueThread = std::this_thread::get_id();
                }
                allOnOneThread =
                    allOnOneThread && std::this_thread::get_id() == queueThread && !isMainThread();
                order.push_back(i);
            });
        }
        // Works as a barrier: on a serial queue it returns only after the 100 earlier blocks ran.
        queue.sync([] {});
        EXPECT_EQ(order.size(), 100u);
        // Queued just before the queue is destroyed; serve runs it before the destructor's join
        // returns.
        queue.async([&] { order.push_back(100); });
    }  // destruction runs what is still queued
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_TRUE(allOnOneThread);
}

TEST(SerialQueueTest, ABlockThatThrowsEndsOnlyItselfAndSyncPassesItOn) {
    DispatchQueue queue("test.throwing");
    // The async block's exception is only printed; the one in sync comes back to the caller.
    queue.async([] { throw std::runtime_error("kaputt"); });
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("kaputt"); }), std::runtime_error);
    bool ran = false;
    queue.sync([&] { ran = true; });
    EXPECT_TRUE(ran);

    DispatchQueue::main().async([] { throw std::runtime_error("kaputt"); });
    DispatchQueue::main().async([&] { ran = false; });
    // The throwing block still counts as run, and the next block runs after it, so ran ends false.
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 2u);
    EXPECT_FALSE(ran);
}

TEST(MainQueueDeathTest, OnlyTheMainQueueCanBeDrainedByHand) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A serial queue is not the main queue, so even on the main thread the drain aborts.
    EXPECT_DEATH(
        {
            DispatchQueue queue("test.serial");
            queue.runUntilIdle();
        },
        "for the main queue on the main thread");
}

}  // namespace
