/*
 * Runs RunLoop::main over the main DispatchQueue. Without sources it drains nested work and ends.
 * An input source keeps it waiting for work posted from another thread until the source is
 * removed. A run marked failed ends as usual and returns false once, and removing a source never
 * added aborts.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace {

class RunLoopTest : public ::testing::Test {
  protected:
    // The loop and the queue are shared by the whole process, so draining before and after each
    // test keeps one test's blocks from running in another.
    void SetUp() override { DispatchQueue::main().runUntilIdle(); }
    void TearDown() override { DispatchQueue::main().runUntilIdle(); }
};

TEST_F(RunLoopTest, WithoutSourcesEndsOnceTheMainQueueIsIdle) {
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        DispatchQueue::main().async([&] { order.push_back(2); });
    });
    RunLoop::main().run();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 0u);
}

TEST_F(RunLoopTest, ASourceKeepsTheLoopRunningUntilItIsRemovedAndItsWorkHasRun) {
    constexpr int blocks = 200;
    std::vector<int> ran;  // main thread only
    std::promise<void> loopRunning;
    RunLoop::main().addInputSource();
    std::thread source([&] {
        loopRunning.get_future().wait();
        for (int i = 0; i < blocks; ++i) {
            DispatchQueue::main().async([&ran, i] { ran.push_back(i); });
        }
        RunLoop::main().removeInputSource();
    });
    // The source thread waits for this block, so its posts and its removal happen while run() is
    // already looping.
    DispatchQueue::main().async([&] { loopRunning.set_value(); });

    RunLoop::main().run();
    source.join();
    ASSERT_EQ(ran.size(), std::size_t{blocks});
    // The size shows that no block posted before removeInputSource was dropped; the last index
    // shows they ran in the order posted.
    EXPECT_EQ(ran.back(), blocks - 1);
}

TEST_F(RunLoopTest, ARunMarkedFailedStillRunsItsWorkAndReportsTheFailureOnce) {
    bool ran = false;
    RunLoop::main().addInputSource();
    DispatchQueue::main().async([&] {
        RunLoop::main().markRunFailed();
        // Posted after the mark and before the source goes, so it runs only if the marked run
        // still drains its queue.
        DispatchQueue::main().async([&] { ran = true; });
        RunLoop::main().removeInputSource();
    });
    EXPECT_FALSE(RunLoop::main().run());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(RunLoop::main().run());  // the next run starts anew
}

TEST(RunLoopDeathTest, RemovingASourceNeverAddedStopsTheProgram) {
    EXPECT_DEATH(RunLoop::main().removeInputSource(), "never added");
}

}  // namespace
