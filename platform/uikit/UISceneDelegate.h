#pragma once

#include <memory>
#include <set>

class NSUserActivity;
class UIOpenURLContext;
class UIScene;
class UISceneConnectionOptions;
class UISceneSession;

// What the system tells a scene's delegate. Every callback is optional: by default it does
// nothing.
class UISceneDelegate {
  public:
    virtual ~UISceneDelegate() = default;

    virtual void sceneWillConnectToSession(
        const std::shared_ptr<UIScene>& scene, const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>& options);
    virtual void sceneOpenURLContexts(const std::shared_ptr<UIScene>& scene,
                                      const std::set<std::shared_ptr<UIOpenURLContext>>& contexts);
    virtual void sceneContinueUserActivity(const std::shared_ptr<UIScene>& scene,
                                           const std::shared_ptr<NSUserActivity>& userActivity);
};
