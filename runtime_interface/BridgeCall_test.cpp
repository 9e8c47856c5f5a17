/*
 * Exercises BridgeCall through its public methods. It covers argument reads and their record,
 * answers from the test thread and from another thread, and waiting with a timeout. It also checks
 * the single answer passed on when a call is let go, failed twice, or rejected and then failed.
 */
#include "runtime_interface/BridgeCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

namespace {

using Kind = BridgeCall::Answer::Kind;

TEST(BridgeCallTest, GivesTextArgumentsAndRecordsEveryKeyReadInOrder) {
    BridgeCall call({{"titel", "Zahnarzt"}, {"ort", ""}});
    EXPECT_EQ(call.getString("titel"), "Zahnarzt");
    // An empty value is present text, distinct from an absent key, which yields nullopt.
    EXPECT_EQ(call.getString("ort"), "");
    EXPECT_EQ(call.getString("isoTag"), std::nullopt);
    EXPECT_EQ(call.getString("titel"), "Zahnarzt");
    EXPECT_EQ(call.keysRead(), (std::vector<std::string>{"titel", "ort", "isoTag", "titel"}));
}

TEST(BridgeCallTest, RecordsEachAnswerWithItsThreadAndPassesItOn) {
    std::vector<BridgeCall::Answer> passedOn;
    BridgeCall call({}, [&](const BridgeCall::Answer& answer) { passedOn.push_back(answer); });

    call.resolve({{"status", "gespeichert"}});
    // get() blocks until the other thread has rejected, so both answers are recorded before the
    // checks.
    std::async(std::launch::async, [&] { call.reject("zu spät"); }).get();

    const auto answers = call.answers();
    ASSERT_EQ(answers.size(), 2u);  // the second answer is a fault, kept visible
    EXPECT_EQ(answers[0].kind, Kind::resolved);
    EXPECT_EQ(answers[0].result, (ResultObject{{"status", "gespeichert"}}));
    // Expects isMainThread to report true on the thread running this test.
    EXPECT_TRUE(answers[0].onMainThread);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_EQ(answers[0].index, 0u);
    EXPECT_EQ(answers[1].kind, Kind::rejected);
    EXPECT_EQ(answers[1].message, "zu spät");
    EXPECT_TRUE(answers[1].result.empty());
    EXPECT_FALSE(answers[1].onMainThread);
    EXPECT_NE(answers[1].thread, std::this_thread::get_id());
    EXPECT_EQ(answers[1].index, 1u);
    ASSERT_EQ(passedOn.size(), 2u);
    EXPECT_EQ(passedOn[1].index, 1u);
}

TEST(BridgeCallTest, AnEmptyResultIsAnAnswer) {
    BridgeCall call;
    // With no answer yet, the wait times out and returns false.
    EXPECT_FALSE(call.waitForAnswers(1, std::chrono::milliseconds(1)));
    call.resolve({});
    // The answer already exists, so the predicate holds before any waiting and the 1 ms timeout is
    // enough.
    ASSERT_TRUE(call.waitForAnswers(1, std::chrono::milliseconds(1)));
    EXPECT_EQ(call.answers()[0].kind, Kind::resolved);
    EXPECT_TRUE(call.answers()[0].result.empty());
}

TEST(BridgeCallTest, ACallLetGoUnansweredFailsItselfAndEveryCallPassesOnOneFirstAnswer) {
    const struct {
        const char* what;
        std::function<void(BridgeCall&)> answer;
        Kind kind;
        std::string message;
    } cases[] = {
        {"let go unanswered", [](BridgeCall&) {}, Kind::failed,
         "the plugin let the call go without answering it"},
        {"failed twice",
         [](BridgeCall& call) {
             // The second call finds an answer already recorded and returns without recording or
             // passing anything on.
             call.failUnanswered("kaputt");
             call.failUnanswered("again");
         },
         Kind::failed, "kaputt"},
        {"rejected, then failed",
         [](BridgeCall& call) {
             call.reject("Nein.");
             // Ignored, because the rejection is already the first answer.
             call.failUnanswered("kaputt");
         },
         Kind::rejected, "Nein."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BridgeCall::Answer> passedOn;
        // The shared_ptr is a temporary, so the call is destroyed at the end of this statement.
        // Its destructor adds the failed answer only in the unanswered case, and it does so before
        // the checks below.
        c.answer(*std::make_shared<BridgeCall>(
            std::map<std::string, std::string>{},
            [&](const BridgeCall::Answer& answer) { passedOn.push_back(answer); }));
        ASSERT_EQ(passedOn.size(), 1u);
        EXPECT_EQ(passedOn[0].kind, c.kind);
        EXPECT_EQ(passedOn[0].message, c.message);
    }
}

TEST(BridgeCallTest, WaitingSeesAnAnswerGivenOnAnotherThread) {
    BridgeCall call;
    std::thread answerer([&] { call.resolve({{"name", "beleg.pdf"}}); });
    // The answer may come before or during the wait; either way the predicate sees it.
    EXPECT_TRUE(call.waitForAnswers(1, std::chrono::seconds(10)));
    answerer.join();
    EXPECT_EQ(call.answers().size(), 1u);
}

}  // namespace
