/*
 * Holds one script call's string options and records every answer given to it, all under one mutex
 * so that plugins may read and answer from any thread. resolve, reject and failUnanswered all go
 * through answer. answer appends to the record, wakes waiters and then calls the handler. The
 * destructor supplies a failed answer when none was ever recorded.
 */
#include "runtime_interface/BridgeCall.h"

#include <utility>

#include "platform/dispatch/MainThread.h"

namespace {

constexpr const char* letGo = "the plugin let the call go without answering it";

}  // namespace

BridgeCall::BridgeCall(std::map<std::string, std::string> options, AnswerHandler onAnswer)
    : options_(std::move(options)), onAnswer_(std::move(onAnswer)) {}

BridgeCall::~BridgeCall() {
    // Skips when any answer exists, even a rejection or a failure, and when no handler was given,
    // since the failed answer would then reach no one.
    if (!answers_.empty() || !onAnswer_) {
        return;
    }
    try {
        onAnswer_(
            Answer{Answer::Kind::failed, {}, letGo, std::this_thread::get_id(), isMainThread(), 0});
    } catch (...) {
        // Nothing may leave a destructor; a handler that cannot pass the answer on has lost it
        // as it would any other.
    }
}

std::optional<std::string> BridgeCall::getString(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Every lookup is recorded, including absent keys and repeats.
    keysRead_.push_back(key);
    const auto entry = options_.find(key);
    if (entry == options_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

void BridgeCall::resolve(ResultObject result) {
    answer(Answer::Kind::resolved, std::move(result), {});
}

void BridgeCall::reject(std::string message) {
    answer(Answer::Kind::rejected, {}, std::move(message));
}

void BridgeCall::failUnanswered(std::string reason) {
    answer(Answer::Kind::failed, {}, std::move(reason), true);
}

void BridgeCall::answer(Answer::Kind kind, ResultObject result, std::string message,
                        bool onlyFirst) {
    // Set inside the lock. The index passed is the record's size before this answer is added, so
    // the first answer gets 0 and the second gets 1.
    const Answer* given = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Only failUnanswered sets onlyFirst, so a plugin's own second resolve or reject is still
        // recorded.
        if (onlyFirst && !answers_.empty()) {
            return;
        }
        // Moved, not copied, into the record: a result may carry a whole document.
        given = &answers_.emplace_back(Answer{kind, std::move(result), std::move(message),
                                              std::this_thread::get_id(), isMainThread(),
                                              answers_.size()});
    }
    answered_.notify_all();
    // The handler runs after the lock is released, so it may call answers() or answerCount() on
    // this call without blocking on the mutex.
    if (onAnswer_) {
        onAnswer_(*given);
    }
}

std::vector<std::string> BridgeCall::keysRead() const {
    std::lock_guard lock(mutex_);
    return keysRead_;
}

std::vector<BridgeCall::Answer> BridgeCall::answers() const {
    std::lock_guard lock(mutex_);
    return {answers_.begin(), answers_.end()};
}

std::size_t BridgeCall::answerCount() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

bool BridgeCall::waitForAnswers(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before any waiting, so answers given earlier count, and a count of
    // 0 returns true at once.
    return answered_.wait_for(lock, timeout, [&] { return answers_.size() >= count; });
}
