#include "platform/web_runtime/ScriptCalls.h"

#include <utility>

using nlohmann::json;

std::shared_ptr<BridgeCall> ScriptCalls::open(const json& id,
                                              std::map<std::string, std::string> options) {
    {
        std::lock_guard lock(mutex_);
        if (!waiting_.insert(id.dump()).second) {
            return nullptr;
        }
    }
    return std::make_shared<BridgeCall>(
        std::move(options), [calls = shared_from_this(), id](const BridgeCall::Answer& answer) {
            calls->answered(id, answer);
        });
}

void ScriptCalls::discard(const json& id) {
    std::lock_guard lock(mutex_);
    waiting_.erase(id.dump());
}

std::size_t ScriptCalls::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void ScriptCalls::answered(const json& id, const BridgeCall::Answer& answer) {
    if (answer.index > 0) {
        writer_->write({{"call", id}, {"error", "the plugin answered this call again; ignored"}});
        return;
    }
    discard(id);
    if (answer.kind == BridgeCall::Answer::Kind::resolved) {
        writer_->write({{"call", id}, {"resolve", answer.result}});
    } else {
        writer_->write({{"call", id}, {"reject", answer.message}});
    }
}
