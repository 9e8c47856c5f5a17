#pragma once

#include <memory>

#include "platform/eventkitui/EKEventEditViewAction.h"

class EKEventEditViewController;

// Told on the main thread when the user ends an event editor; closing the editor is up to it.
class EKEventEditViewDelegate {
  public:
    virtual ~EKEventEditViewDelegate() = default;

    virtual void eventEditViewControllerDidCompleteWithAction(
        std::shared_ptr<EKEventEditViewController> controller, EKEventEditViewAction action) = 0;
};
