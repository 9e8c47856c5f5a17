// Loaded with the application, as the runtime's framework is: from the start it listens for the
// scene events the shell passes on, and hosts the plugins once a window scene connects.

#include <unistd.h>

#include <ostream>

#include "platform/web_runtime/DescriptorStreamBuffer.h"
#include "platform/web_runtime/WebRuntime.h"

namespace {

// The plugin classes this application ships, found by name when the runtime starts.
const std::vector<std::string> pluginClassNames = {"KalenderTerminPlugin",
                                                   "BelegZwischenablagePlugin"};

[[maybe_unused]] const bool loaded = [] {
    static DescriptorStreamBuffer standardOutputBuffer(STDOUT_FILENO);
    static std::ostream standardOutput(&standardOutputBuffer);
    static WebRuntime runtime(STDIN_FILENO, standardOutput, pluginClassNames);
    SceneEventForwarder::shared()->setObserver(
        [](const SceneEventForwarder::Event& event) { runtime.sceneEventForwarded(event); });
    return true;
}();

}  // namespace
