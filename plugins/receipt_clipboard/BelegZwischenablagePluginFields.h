#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime_interface/PluginMethodSpec.h"

// The plugin's description. A base of its own, listed before NativePlugin, so the three values
// are in place before the runtime's base initialiser runs.
class BelegZwischenablagePluginFields {
  protected:
    const std::string identifier_ = "BelegZwischenablagePlugin";
    const std::string jsName_ = "BelegZwischenablage";
    // A descriptor that can't be made ends the program here, before the base initialiser.
    const std::vector<std::shared_ptr<PluginMethodSpec>> pluginMethods_{
        std::make_shared<PluginMethodSpec>("pdfHolen", "promise")};
};
