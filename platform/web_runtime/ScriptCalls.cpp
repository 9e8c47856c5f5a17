/*
 * Tracks the script's waiting calls in a map keyed by ID text under one mutex, and writes each
 * call's answer or error as a line. open() reserves the ID before the BridgeCall exists. The
 * call's answer callback reaches answered(), which frees the ID and then writes the line outside
 * the lock. abandonWaiting() writes errors early and marks entries, so their later answers are
 * dropped.
 */
#include "platform/web_runtime/ScriptCalls.h"

#include <exception>
#include <utility>

std::shared_ptr<BridgeCall> ScriptCalls::open(std::string idJson,
                                              std::map<std::string, std::string> options,
                                              std::shared_ptr<const void> inFlight) {
    {
        std::lock_guard lock(mutex_);
        // try_emplace leaves an ID that already waits untouched and reports false, so a duplicate
        // yields null.
        if (!waiting_.try_emplace(idJson, Waiting{std::move(inFlight)}).second) {
            return nullptr;
        }
    }
    try {
        return std::make_shared<BridgeCall>(
            std::move(options),
            [calls = shared_from_this(), idJson](const BridgeCall::Answer& answer) {
                calls->answered(idJson, answer);
            });
    } catch (...) {
        // No call holds the ID, so it must not stay taken.
        std::lock_guard lock(mutex_);
        waiting_.erase(idJson);
        throw;
    }
}

std::vector<std::string> ScriptCalls::waitingIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& [id, waiting] : waiting_) {
        ids.push_back(id);
    }
    return ids;
}

// Entries found stay waiting with a null mark; unknown IDs are skipped.
void ScriptCalls::letGoOfInFlight(const std::vector<std::string>& ids) {
    std::vector<std::shared_ptr<const void>> released;
    {
        std::lock_guard lock(mutex_);
        for (const auto& id : ids) {
            if (const auto entry = waiting_.find(id); entry != waiting_.end()) {
                released.push_back(std::move(entry->second.inFlight));
            }
        }
    }
    // Let go of outside the lock: a mark's last holder may wake the reader.
}

void ScriptCalls::abandonWaiting(const std::string& reason) {
    std::vector<std::string> ids;
    {
        std::lock_guard lock(mutex_);
        // Each entry is marked once, so a second call writes no second error. The entries stay in
        // the map, keeping their IDs taken until the plugin answers.
        for (auto& [id, waiting] : waiting_) {
            if (!waiting.abandoned) {
                waiting.abandoned = true;
                ids.push_back(id);
            }
        }
    }
    // Written outside the lock.
    for (const auto& id : ids) {
        writeError(id, reason);
    }
}

void ScriptCalls::answered(const std::string& idJson, const BridgeCall::Answer& answer) {
    // Any answer past the first gets an error line, even for an abandoned call.
    if (answer.index > 0) {
        writer_->writePieces({{R"({"call":)"},
                              {idJson},
                              {R"(,"error":"the plugin answered this call again; ignored"})"}});
        return;
    }
    Waiting waiting;
    {
        // Free before the line goes: a script may send the next call under the ID at once.
        std::lock_guard lock(mutex_);
        auto entry = waiting_.extract(idJson);
        if (!entry) {
            return;
        }
        waiting = std::move(entry.mapped());
    }
    // Its error line was already written by abandonWaiting.
    if (waiting.abandoned) {
        return;
    }
    try {
        writeAnswer(idJson, answer);
    } catch (const std::exception& error) {
        writeError(idJson, std::string("the answer could not be written: ") + error.what());
    }
}

void ScriptCalls::writeAnswer(const std::string& idJson, const BridgeCall::Answer& answer) {
    using Kind = BridgeCall::Answer::Kind;
    if (answer.kind != Kind::resolved) {
        writer_->writePieces({{R"({"call":)"},
                              {idJson},
                              {answer.kind == Kind::rejected ? R"(,"reject":)" : R"(,"error":)"},
                              {answer.message, true},
                              {"}"}});
        return;
    }
    // Written from the result itself: its texts may hold a whole document.
    std::vector<LineWriter::Piece> line{{R"({"call":)"}, {idJson}, {R"(,"resolve":{)"}};
    for (const auto& [key, value] : answer.result) {
        // More than the three opening pieces means a member was written, so a comma goes first;
        // {"a":"1","b":"2"} grows the list to 3, 6, then 10 pieces.
        if (line.size() > 3) {
            line.push_back({","});
        }
        // Pieces marked true are written as JSON strings.
        line.insert(line.end(), {{key, true}, {":"}, {value, true}});
    }
    line.push_back({"}}"});
    writer_->writePieces(line);
}

void ScriptCalls::writeError(const std::string& idJson, const std::string& message) {
    writer_->writePieces({{R"({"call":)"}, {idJson}, {R"(,"error":)"}, {message, true}, {"}"}});
}
