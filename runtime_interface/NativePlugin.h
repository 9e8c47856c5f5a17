#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "runtime_interface/WebBridge.h"

// Base of every plugin the runtime hosts. The runtime owns the bridge; a plugin only refers to
// it, so the bridge reads as absent once the runtime has let it go.
class NativePlugin : public NSObject {
  public:
    NativePlugin() = default;
    NativePlugin(std::shared_ptr<WebBridge> bridge, std::string pluginId, std::string pluginName)
        : bridge_(std::move(bridge)),
          pluginId_(std::move(pluginId)),
          pluginName_(std::move(pluginName)) {}

    std::shared_ptr<WebBridge> bridge() const { return bridge_.lock(); }
    const std::string& pluginId() const { return pluginId_; }
    const std::string& pluginName() const { return pluginName_; }

  private:
    const std::weak_ptr<WebBridge>
        bridge_{};  // without an initialiser the plain constructor is deleted
    const std::string pluginId_;
    const std::string pluginName_;
};
