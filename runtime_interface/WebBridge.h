#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIViewController.h"

// The runtime's bridge between the web view and the plugins. It reports the view controller that
// shows the web application, which the window owns; the bridge only refers to it.
class WebBridge : public NSObject {
  public:
    // Main thread. Null when no view controller shows the web application.
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<UIViewController> controller) {
        viewController_ = std::move(controller);
    }

  private:
    std::weak_ptr<UIViewController> viewController_;
};
