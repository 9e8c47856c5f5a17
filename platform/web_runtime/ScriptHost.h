#pragma once

#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/web_runtime/LineWriter.h"
#include "platform/web_runtime/PluginHost.h"
#include "platform/web_runtime/ScriptCalls.h"

// Stands in for the web application: reads one JSON object per line, each a script call or
// something the user or the platform does, and writes what comes back as JSON lines.
class ScriptHost {
  public:
    ScriptHost(std::shared_ptr<WebBridge> bridge, const std::vector<std::string>& pluginClassNames,
               std::shared_ptr<LineWriter> writer);

    // Main thread. Acts on one input line; anything it cannot act on is answered with an error
    // line.
    void handleLine(const std::string& text);

    // Returns once every call read so far has reached its plugin method and that method has
    // returned.
    void waitForDeliveredCalls() { plugins_.waitForDeliveredCalls(); }

  private:
    void handleCall(const nlohmann::json& line);
    void writeError(const std::string& message, const nlohmann::json* callId = nullptr);

    const std::shared_ptr<LineWriter> writer_;
    const std::shared_ptr<ScriptCalls> calls_;
    PluginHost plugins_;
};
