#pragma once

#include <memory>

#include "platform/uikit/UISceneDelegate.h"

class UIWindow;

// The delegate of a window scene: it keeps the scene's window, where the system can read it.
class UIWindowSceneDelegate : public UISceneDelegate {
  public:
    virtual std::shared_ptr<UIWindow> window() const = 0;
    virtual void setWindow(std::shared_ptr<UIWindow> window) = 0;
};
