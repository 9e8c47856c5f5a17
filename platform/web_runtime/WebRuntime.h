#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/web_runtime/LineReader.h"
#include "platform/web_runtime/LineWriter.h"
#include "platform/web_runtime/ScriptHost.h"
#include "runtime_interface/SceneEventForwarder.h"
#include "runtime_interface/WebBridge.h"

// The runtime as the application loads it. It hears of scene events through the shared
// forwarder and reports each as a line; once the first window scene connects it hosts the
// plugins for the web application shown there and serves script lines from `inputFd` until
// input ends. Input that cannot be read or output that cannot be written ends the run as
// failed, said once on standard error.
class WebRuntime {
  public:
    WebRuntime(int inputFd, std::ostream& out, std::vector<std::string> pluginClassNames);

    // Main thread, for each event the forwarder receives.
    void sceneEventForwarded(const SceneEventForwarder::Event& event);

  private:
    void start(const std::shared_ptr<UIScene>& scene);
    void finish(const std::optional<std::string>& readFailure);
    void outputFailed();

    const int inputFd_;
    const std::vector<std::string> pluginClassNames_;
    const std::shared_ptr<LineWriter> writer_;
    const std::shared_ptr<WebBridge> bridge_ = std::make_shared<WebBridge>();
    std::optional<ScriptHost> scriptHost_;
    std::optional<LineReader> reader_;  // last: it stops before what it feeds goes
};
