/*
 * Tests LineReader on a pipe: a writer thread fills the write end and closes it, while the main
 * queue runs the reader's handlers until the end notice sets `ended_`. The first test keeps every
 * line's `InFlight` to show the reader halts at 1024 lines, then lets go and checks every line
 * arrived in order. The second keeps 5 MiB lines to show the byte bound, and that a let-go which
 * leaves the reader waiting brings another wait notice. The third stops a reader whose pipe never
 * gets input.
 */
#include "platform/web_runtime/LineReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace {

using namespace std::chrono_literals;

class LineReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
    // The writer thread closes the write end and sets it to -1, so it is closed here only when the
    // test ended before the writer did.
    void TearDown() override {
        ::close(fds_[0]);
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
        }
    }

    // From a thread of its own: the pipe holds far less than the whole input.
    std::thread sendAndClose(std::string input) {
        // Each `write` may take only part of the rest, so the loop goes on from `written` until
        // the whole input is in the pipe.
        return std::thread([this, input = std::move(input)] {
            for (std::size_t written = 0; written < input.size();) {
                const ssize_t n = ::write(fds_[1], input.data() + written, input.size() - written);
                ASSERT_GT(n, 0);
                written += static_cast<std::size_t>(n);
            }
            ::close(std::exchange(fds_[1], -1));
        });
    }

    // `ended_` is set by the end handler, which runs on the main queue, so the queue must be run
    // for it to change.
    void runUntilEnded() {
        while (!ended_) {
            DispatchQueue::main().waitAndRunUntilIdle(100ms);
        }
    }

    int fds_[2] = {-1, -1};
    bool ended_ = false;
};

TEST_F(LineReaderTest, HandsOnEveryLineInOrderAndWaitsWhileTooManyAreInFlight) {
    std::vector<std::string> sent;
    for (int i = 0; i < 3000; ++i) {
        sent.push_back(std::to_string(i));
    }
    // The 3 MiB line at index 10 is followed at 11 by an empty line, so two line breaks come back
    // to back.
    sent.insert(sent.begin() + 10, std::string(3 << 20, 'x'));  // longer than a read block
    sent.insert(sent.begin() + 11, "");
    sent.push_back("the last line, without its line break");
    std::string input;
    for (const auto& line : sent) {
        input += line + "\n";
    }
    // The final line break is dropped, so the last line ends with the input, yet must still
    // arrive.
    input.pop_back();
    std::thread writer = sendAndClose(std::move(input));

    std::vector<std::string> received;
    std::vector<LineReader::InFlight> held;
    // While true, every `InFlight` is kept in `held` and no line is let go.
    bool holding = true;
    LineReader reader(
        fds_[0],
        [&](LineBuffer line, LineReader::InFlight inFlight) {
            received.emplace_back(line.view());
            if (holding) {
                held.push_back(std::move(inFlight));
            }
        },
        [&](const std::optional<std::string>& failure) {
            EXPECT_EQ(failure, std::nullopt);
            ended_ = true;
        });

    // Over 3000 lines are sent, so stopping short of them shows the bound.
    while (received.size() < 1024) {
        DispatchQueue::main().waitAndRunUntilIdle(100ms);
    }
    // Not a timing: a reader that kept reading would have handed on more by now.
    DispatchQueue::main().waitAndRunUntilIdle(200ms);
    // Exactly 1024, not at least: the reader must not have posted a line past the bound.
    EXPECT_EQ(received.size(), 1024u);

    holding = false;
    // Letting go of every held line frees the reader; lines after this are let go as their handler
    // returns.
    held.clear();
    runUntilEnded();
    writer.join();
    EXPECT_EQ(received, sent);
}

TEST_F(LineReaderTest, WaitsWhileTooManyBytesAreInFlightAndSaysSoAgainAfterALetGoLeavesItWaiting) {
    // Six lines of 5 MiB, 30 MiB in all.
    const std::string line(5 << 20, 'x');
    constexpr std::size_t sent = 6;
    std::string input;
    for (std::size_t i = 0; i < sent; ++i) {
        input += line + "\n";
    }
    std::thread writer = sendAndClose(std::move(input));
    std::vector<LineReader::InFlight> held;
    std::size_t received = 0;
    int notices = 0;
    LineReader reader(
        fds_[0],
        [&](LineBuffer text, LineReader::InFlight inFlight) {
            EXPECT_EQ(text.view(), line);
            ++received;
            held.push_back(std::move(inFlight));
        },
        [&](const std::optional<std::string>&) { ended_ = true; }, [&] { ++notices; });
    // Bounded to 100 runs of up to 100 ms each, so a failing test ends instead of hanging.
    const auto runUntil = [](const auto& done) {
        for (int step = 0; step < 100 && !done(); ++step) {
            DispatchQueue::main().waitAndRunUntilIdle(100ms);
        }
    };

    // 15 MiB leave room for one line more; 20 MiB do not.
    runUntil([&] { return held.size() == 4 && notices > 0; });
    DispatchQueue::main().waitAndRunUntilIdle(200ms);  // not a timing, as above
    EXPECT_EQ(held.size(), 4u);
    const int noticesBefore = notices;
    held.erase(held.begin());  // 15 MiB: still more than half
    // A new notice must come, since the let-go above leaves the reader waiting.
    runUntil([&] { return notices > noticesBefore; });
    EXPECT_GT(notices, noticesBefore);
    EXPECT_EQ(held.size(), 3u);

    held.clear();
    // Lines go on arriving and being held, so each step lets go of them again until the end notice
    // comes.
    runUntil([&] {
        held.clear();
        return ended_;
    });
    writer.join();
    EXPECT_TRUE(ended_);
    EXPECT_EQ(received, sent);
}

// The write end stays open and nothing is written, so the reader's read waits for input that never
// comes.
TEST_F(LineReaderTest, StopEndsAReadThatWaitsForInput) {
    LineReader reader(
        fds_[0], [](LineBuffer, LineReader::InFlight) { ADD_FAILURE() << "no line was sent"; },
        [&](const std::optional<std::string>& failure) {
            EXPECT_EQ(failure, std::nullopt);
            ended_ = true;
        });
    // Called before the main queue runs: the end notice must still be posted.
    reader.stop();
    runUntilEnded();
}

}  // namespace
