#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/web_runtime/LineWriter.h"
#include "runtime_interface/BridgeCall.h"

// The script's calls that wait for an answer, by the ID the script gave them. Each call's first
// answer becomes its answer line; a later one is reported as an error and goes no further.
// Shared by the calls themselves, so an answer arriving late still finds where to go.
class ScriptCalls : public std::enable_shared_from_this<ScriptCalls> {
  public:
    explicit ScriptCalls(std::shared_ptr<LineWriter> writer) : writer_(std::move(writer)) {}

    // A call under the ID written as `idJson` (JSON text, so 1 and "1" stay apart) whose answers
    // are written as lines; null when a call under the same ID still waits for its answer. The
    // ID is free again before the answer's line is written. `inFlight` is held until the call
    // is answered or let go of by `letGoOfInFlight`.
    std::shared_ptr<BridgeCall> open(std::string idJson, std::map<std::string, std::string> options,
                                     std::shared_ptr<const void> inFlight = {});

    // The IDs of the calls that wait for their answer.
    std::vector<std::string> waitingIds() const;

    // Any thread. The calls under `ids` that still wait hold their in-flight marks no longer.
    void letGoOfInFlight(const std::vector<std::string>& ids);

    // Any thread. Answers every waiting call with an error line for `reason`; what the call is
    // answered later is dropped, so each call keeps one line.
    void abandonWaiting(const std::string& reason);

  private:
    struct Waiting {
        std::shared_ptr<const void> inFlight;
        bool abandoned = false;
    };

    void answered(const std::string& idJson, const BridgeCall::Answer& answer);
    // The answer's line; its texts are converted before anything is written.
    void writeAnswer(const std::string& idJson, const BridgeCall::Answer& answer);
    void writeError(const std::string& idJson, const std::string& message);

    const std::shared_ptr<LineWriter> writer_;
    mutable std::mutex mutex_;
    std::map<std::string, Waiting> waiting_;
};
