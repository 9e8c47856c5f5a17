#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/RuntimeClass.h"
#include "runtime_interface/BridgeCall.h"
#include "runtime_interface/NativePlugin.h"
#include "runtime_interface/WebBridge.h"

// Finds the hosted plugin classes by name, creates one object of each with the bridge, and
// routes script calls to them by the plugin's script name and the method's name. Calls run on
// the host's own plugin thread, never on the main thread.
class PluginHost {
  public:
    // Stops the program when a listed class is missing or does not describe itself: the host
    // cannot run without the plugins it was built with.
    PluginHost(std::shared_ptr<WebBridge> bridge, const std::vector<std::string>& pluginClassNames);

    // Hands the call to the plugin thread, which holds it until the method has returned; a
    // method that throws before answering fails the call with what it threw. Gives a message for
    // an unknown plugin or method, and then the call is not delivered.
    std::optional<std::string> route(const std::string& jsName, const std::string& methodName,
                                     std::shared_ptr<BridgeCall> call);

    // Returns once every call routed so far has been delivered and its method has returned.
    void waitForDeliveredCalls();

  private:
    struct HostedPlugin {
        const RuntimeClass* cls;
        std::shared_ptr<NativePlugin> plugin;
        std::vector<std::string> methodNames;
    };

    std::map<std::string, HostedPlugin> pluginsByJsName_;
    DispatchQueue pluginThread_{"plugin calls"};
};
