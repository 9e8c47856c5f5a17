#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/eventkit/EKEventStore.h"
#include "runtime_interface/BridgeCall.h"
#include "runtime_interface/PluginMethodSpec.h"

// The calendar plugin's own fields. The plugin derives from this before NativePlugin, so all of
// them hold their values before the runtime's base class is initialised.
class KalenderTerminPluginFields {
  protected:
    const std::string identifier_ = "KalenderTerminPlugin";
    const std::string jsName_ = "KalenderTermin";
    // One spec object for the plugin's whole life: the runtime may tell specs apart by identity.
    const std::vector<std::shared_ptr<PluginMethodSpec>> pluginMethods_{
        std::make_shared<PluginMethodSpec>("terminAnlegen", "promise")};
    const std::shared_ptr<EKEventStore> speicher = std::make_shared<EKEventStore>();
    // The call waiting for an editor to end. Main queue only after creation.
    std::shared_ptr<BridgeCall> offenerAufruf;
};
