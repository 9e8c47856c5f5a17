#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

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
    // call holds `heldWhileAlive` until the last holder of the call lets it go, which is once it
    // has been answered.
    std::shared_ptr<BridgeCall> open(std::string idJson, std::map<std::string, std::string> options,
                                     std::shared_ptr<const void> heldWhileAlive = {});

    // Drops a call that was opened but could not be delivered.
    void discard(const std::string& idJson);

    // Any thread. Drops a call whose plugin failed before answering it and says so in its place.
    void failed(const std::string& idJson, const std::string& reason);

    std::size_t waiting() const;

  private:
    void answered(const std::string& idJson, const BridgeCall::Answer& answer);

    const std::shared_ptr<LineWriter> writer_;
    mutable std::mutex mutex_;
    std::set<std::string> waiting_;
};
