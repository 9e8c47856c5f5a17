#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/uikit/UIWindow.h"

// A window that reports its own release, so a test can look at its owner at that moment.
class ReleaseWatchedWindow : public UIWindow {
  public:
    ReleaseWatchedWindow(const std::shared_ptr<UIWindowScene>& windowScene,
                         std::function<void()> onRelease)
        : UIWindow(windowScene), onRelease_(std::move(onRelease)) {}
    ~ReleaseWatchedWindow() override { onRelease_(); }

  private:
    const std::function<void()> onRelease_;
};
