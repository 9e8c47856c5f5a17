#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/receipt_clipboard/BelegZwischenablagePluginFields.h"
#include "runtime_interface/BridgeCall.h"
#include "runtime_interface/NativePlugin.h"
#include "runtime_interface/PluginDescription.h"
#include "runtime_interface/WebBridge.h"

// Fetches a PDF receipt from the general pasteboard for the web application: the pasteboard's
// PDF data, else the first readable URL with a "pdf" extension, else the first item that
// provides PDF data. Always resolves; with "base64" and "name", or empty when there is no PDF.
class BelegZwischenablagePlugin : private BelegZwischenablagePluginFields,
                                  public NativePlugin,
                                  public PluginDescription {
  public:
    BelegZwischenablagePlugin() = default;
    // An absent plugin id or name reaches the base as empty text.
    BelegZwischenablagePlugin(std::shared_ptr<WebBridge> bridge,
                              std::optional<std::string> pluginId,
                              std::optional<std::string> pluginName);

    const std::string& identifier() const override { return identifier_; }
    const std::string& jsName() const override { return jsName_; }
    const std::vector<std::shared_ptr<PluginMethodSpec>>& pluginMethods() const override {
        return pluginMethods_;
    }

    // Answers on the calling thread, except for an item's PDF, which is answered on the item's
    // load thread, even when the plugin is gone by then.
    virtual void pdfHolen(std::shared_ptr<BridgeCall> call);
};
