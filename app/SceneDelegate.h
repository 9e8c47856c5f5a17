#pragma once

#include <memory>
#include <set>

#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindowSceneDelegate.h"

// Puts the runtime's host view controller into the window of each connecting window scene and
// hands the scene's connections, URLs to open and continued activities on to the runtime.
class SceneDelegate : public UIResponder, public UIWindowSceneDelegate {
  public:
    void sceneWillConnectToSession(
        const std::shared_ptr<UIScene>& scene, const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>& options) override;
    void sceneOpenURLContexts(const std::shared_ptr<UIScene>& scene,
                              const std::set<std::shared_ptr<UIOpenURLContext>>& contexts) override;
    void sceneContinueUserActivity(const std::shared_ptr<UIScene>& scene,
                                   const std::shared_ptr<NSUserActivity>& userActivity) override;

    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override;

  private:
    std::shared_ptr<UIWindow> window_;
};
