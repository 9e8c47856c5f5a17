#include "platform/web_runtime/ScriptCalls.h"

#include <utility>
#include <vector>

std::shared_ptr<BridgeCall> ScriptCalls::open(std::string idJson,
                                              std::map<std::string, std::string> options,
                                              std::shared_ptr<const void> heldWhileAlive) {
    {
        std::lock_guard lock(mutex_);
        if (!waiting_.insert(idJson).second) {
            return nullptr;
        }
    }
    return std::make_shared<BridgeCall>(
        std::move(options),
        [calls = shared_from_this(), idJson = std::move(idJson),
         heldWhileAlive = std::move(heldWhileAlive)](const BridgeCall::Answer& answer) {
            calls->answered(idJson, answer);
        });
}

void ScriptCalls::discard(const std::string& idJson) {
    std::lock_guard lock(mutex_);
    waiting_.erase(idJson);
}

void ScriptCalls::failed(const std::string& idJson, const std::string& reason) {
    discard(idJson);
    const std::string message = "the plugin failed before answering: " + reason;
    writer_->writePieces({{R"({"call":)"}, {idJson}, {R"(,"error":)"}, {message, true}, {"}"}});
}

std::size_t ScriptCalls::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void ScriptCalls::answered(const std::string& idJson, const BridgeCall::Answer& answer) {
    if (answer.index > 0) {
        writer_->writePieces({{R"({"call":)"},
                              {idJson},
                              {R"(,"error":"the plugin answered this call again; ignored"})"}});
        return;
    }
    discard(idJson);
    if (answer.kind == BridgeCall::Answer::Kind::rejected) {
        writer_->writePieces(
            {{R"({"call":)"}, {idJson}, {R"(,"reject":)"}, {answer.message, true}, {"}"}});
        return;
    }
    // Written from the result itself: its texts may hold a whole document.
    std::vector<LineWriter::Piece> line{{R"({"call":)"}, {idJson}, {R"(,"resolve":{)"}};
    for (const auto& [key, value] : answer.result) {
        if (line.size() > 3) {
            line.push_back({","});
        }
        line.insert(line.end(), {{key, true}, {":"}, {value, true}});
    }
    line.push_back({"}}"});
    writer_->writePieces(line);
}
