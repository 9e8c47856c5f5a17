#pragma once

#include <memory>

#include "platform/uikit/UIScene.h"

class UIWindow;

// A scene that shows windows. Of its windows, the one last made key receives input.
class UIWindowScene : public UIScene {
  public:
    using UIScene::UIScene;

    // Null when no window of this scene was made key, or that window is gone.
    std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }

  private:
    friend class UIWindow;
    std::weak_ptr<UIWindow> keyWindow_;  // the scene's windows belong to whoever stores them
};
