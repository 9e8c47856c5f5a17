#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/eventkit/EKEvent.h"
#include "platform/eventkitui/EKEventEditViewController.h"
#include "platform/eventkitui/EKEventEditViewDelegate.h"
#include "platform/foundation/Date.h"
#include "plugins/calendar_appointment/KalenderTerminPluginFields.h"
#include "runtime_interface/BridgeCall.h"
#include "runtime_interface/NativePlugin.h"
#include "runtime_interface/PluginDescription.h"
#include "runtime_interface/WebBridge.h"

// The script plugin "KalenderTermin": turns a request into an unsaved all-day event with a
// reminder two days before, shows it in the system event editor and answers the call with how
// the editor ended. Found by the runtime under its plain class name.
class KalenderTerminPlugin : private KalenderTerminPluginFields,
                             public NativePlugin,
                             public PluginDescription,
                             public EKEventEditViewDelegate {
  public:
    KalenderTerminPlugin();
    // An absent id or name reaches the base as an empty text.
    KalenderTerminPlugin(std::shared_ptr<WebBridge> bridge, std::optional<std::string> pluginId,
                         std::optional<std::string> pluginName);

    const std::string& identifier() const override { return identifier_; }
    const std::string& jsName() const override { return jsName_; }
    const std::vector<std::shared_ptr<PluginMethodSpec>>& pluginMethods() const override {
        return pluginMethods_;
    }

    // Any thread. Refuses a request without title or usable date at once; otherwise builds the
    // event and leaves showing it, and the answer, to the main queue.
    virtual void terminAnlegen(std::shared_ptr<BridgeCall> call);

    // Main thread. Closes the editor that ended and answers the pending call, if any.
    void eventEditViewControllerDidCompleteWithAction(
        std::shared_ptr<EKEventEditViewController> controller,
        EKEventEditViewAction action) override;

    // The day named by three numbers separated by "-" (year, month, day), at its midnight in the
    // host's current zone as the calendar gives it (the later one where midnight comes twice,
    // 01:00 where clocks jump from midnight to 01:00); nothing unless the text holds exactly three
    // numbers and the calendar knows the day.
    virtual std::optional<Date> datumAusIsoTag(const std::string& isoTag) const;

  private:
    void presentEditor(std::shared_ptr<BridgeCall> call, std::shared_ptr<EKEvent> event);
};
