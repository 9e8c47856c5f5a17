#include "app/SceneDelegate.h"

#include <utility>

#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime_interface/SceneEventForwarder.h"
#include "runtime_interface/WebHostController.h"

namespace {
const auto registration = defineClass<SceneDelegate>("App.SceneDelegate").initialiser<>();
}  // namespace

void SceneDelegate::sceneWillConnectToSession(
    const std::shared_ptr<UIScene>& scene, const std::shared_ptr<UISceneSession>& session,
    const std::shared_ptr<UISceneConnectionOptions>& options) {
    const auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
    if (!windowScene) {
        return;  // nothing to show; the runtime only serves window scenes
    }
    setWindow(std::make_shared<UIWindow>(windowScene));
    window_->setRootViewController(std::make_shared<WebHostController>());
    window_->makeKeyAndVisible();
    // Only now: the runtime expects the window to be set up when it hears of the connection.
    SceneEventForwarder::shared()->forwardConnection(scene, session, options);
}

void SceneDelegate::sceneOpenURLContexts(
    const std::shared_ptr<UIScene>& scene,
    const std::set<std::shared_ptr<UIOpenURLContext>>& contexts) {
    SceneEventForwarder::shared()->forwardURLContexts(scene, contexts);
}

void SceneDelegate::sceneContinueUserActivity(const std::shared_ptr<UIScene>& scene,
                                              const std::shared_ptr<NSUserActivity>& userActivity) {
    SceneEventForwarder::shared()->forwardUserActivity(scene, userActivity);
}

void SceneDelegate::setWindow(std::shared_ptr<UIWindow> window) {
    // Assignment stores the new window first and releases the old one after.
    window_ = std::move(window);
}
