#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime_interface/PluginMethodSpec.h"

// What the runtime reads of a plugin object to route script calls to it.
class PluginDescription {
  public:
    virtual ~PluginDescription() = default;

    // The plugin's class name.
    virtual const std::string& identifier() const = 0;
    // The name scripts call the plugin by.
    virtual const std::string& jsName() const = 0;
    virtual const std::vector<std::shared_ptr<PluginMethodSpec>>& pluginMethods() const = 0;
};
