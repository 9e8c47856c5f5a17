/*
 * Checks that a call's ID is free again before its answer line ends, by asking the calls for their
 * waiting IDs at every line break the writer produces.
 */
#include "platform/web_runtime/ScriptCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <streambuf>

namespace {

// Calls `onLineEnd` as each line's break is written.
class LineEnds : public std::streambuf {
  public:
    explicit LineEnds(std::function<void()> onLineEnd) : onLineEnd_(std::move(onLineEnd)) {}

  protected:
    // No buffer is set, so each character arrives here; returning c reports success, and the
    // character is dropped.
    int_type overflow(int_type c) override {
        if (c == '\n') {
            onLineEnd_();
        }
        return c;
    }

  private:
    std::function<void()> onLineEnd_;
};

TEST(ScriptCallsTest, AnIdIsFreeBeforeItsAnswerLineIsWritten) {
    std::vector<std::vector<std::string>> waitingAtLineEnds;
    std::shared_ptr<ScriptCalls> calls;
    LineEnds lineEnds([&] { waitingAtLineEnds.push_back(calls->waitingIds()); });
    std::ostream out(&lineEnds);
    calls = std::make_shared<ScriptCalls>(std::make_shared<LineWriter>(out));

    const std::function<void(BridgeCall&)> answers[] = {
        [](BridgeCall& call) {
            call.resolve({{"status", "gespeichert"}});
        },
        [](BridgeCall& call) { call.reject("Nein."); },
        [](BridgeCall& call) { call.failUnanswered("kaputt"); },
    };
    // Every open reuses ID "1", which works only because each earlier call's answer freed it.
    for (const auto& answer : answers) {
        answer(*calls->open("1", {}));
    }
    calls->open("1", {});  // let go unanswered
    // Four line ends, the last from the call let go, each seeing no waiting ID.
    EXPECT_EQ(waitingAtLineEnds, std::vector<std::vector<std::string>>(4));
}

}  // namespace
