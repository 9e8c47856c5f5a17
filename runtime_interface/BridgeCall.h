#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime_interface/ResultObject.h"

// One script call as a plugin method receives it. The plugin reads its string arguments and
// answers once, by resolving or rejecting, from any thread. Every read and every answer is
// recorded; a second answer is the plugin's fault and stays visible in `answers()`. A call is
// owed its answer: one let go unanswered fails itself, so no path leaves its caller waiting.
class BridgeCall {
  public:
    struct Answer {
        // `failed`: the runtime answered in the plugin's place, with why in `message`.
        enum class Kind { resolved, rejected, failed };
        Kind kind;
        ResultObject result;  // when resolved
        std::string message;  // when rejected
        std::thread::id thread;
        bool onMainThread;
        std::size_t index;  // 0 for the first answer of the call
    };
    // Called on the answering thread for every answer, in the order they were given.
    using AnswerHandler = std::function<void(const Answer&)>;

    explicit BridgeCall(std::map<std::string, std::string> options = {},
                        AnswerHandler onAnswer = {});
    // Unanswered, passes on a failed answer saying the call was let go.
    ~BridgeCall();
    BridgeCall(const BridgeCall&) = delete;
    BridgeCall& operator=(const BridgeCall&) = delete;

    // The argument's text, or nothing when the script gave no text under `key`.
    std::optional<std::string> getString(const std::string& key);

    void resolve(ResultObject result);
    void reject(std::string message);
    // The runtime's side: answers as failed for `reason` unless the call has been answered.
    void failUnanswered(std::string reason);

    std::vector<std::string> keysRead() const;
    std::vector<Answer> answers() const;
    std::size_t answerCount() const;
    // Waits up to `timeout` until the call has at least `count` answers; false when it has not.
    bool waitForAnswers(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    // Records and passes on the answer; with `onlyFirst`, only when it is the first.
    void answer(Answer::Kind kind, ResultObject result, std::string message,
                bool onlyFirst = false);

    const std::map<std::string, std::string> options_;
    const AnswerHandler onAnswer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::vector<std::string> keysRead_;
    std::deque<Answer> answers_;  // keeps a recorded answer in place while it is passed on
};
