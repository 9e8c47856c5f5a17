/*
 * Keeps the application's delegate and its list of connected scenes, and connects a scene by
 * asking that delegate for a configuration, making a scene delegate from the configuration's class
 * and handing it to the scene.
 */
#include "platform/uikit/UIApplication.h"

#include <utility>

#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneConfiguration.h"
#include "platform/uikit/UISceneDelegate.h"

const std::shared_ptr<UIApplication>& UIApplication::sharedApplication() {
    // A function-local static, made on the first call and then shared by every caller for the rest
    // of the run.
    static const auto application = std::make_shared<UIApplication>();
    return application;
}

void UIApplication::setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::shared_ptr<UISceneDelegate> UIApplication::connectScene(
    const std::shared_ptr<UIScene>& scene,
    const std::shared_ptr<UISceneConnectionOptions>& options) {
    // Recorded before any check, so the scene counts as connected even when no scene delegate
    // comes of it.
    connectedScenes_.push_back(scene);
    if (!delegate_) {
        return nullptr;
    }
    const auto configuration = delegate_->applicationConfigurationForConnectingSceneSession(
        sharedSelf(this), scene->session(), options);
    const RuntimeClass* delegateClass = configuration ? configuration->delegateClass() : nullptr;
    auto sceneDelegate = delegateClass
                             ? std::dynamic_pointer_cast<UISceneDelegate>(delegateClass->create())
                             : nullptr;
    if (!sceneDelegate) {
        return nullptr;
    }
    // The scene gets its delegate before being told of the connection, so scene->delegate()
    // already answers inside sceneWillConnectToSession.
    scene->setDelegate(sceneDelegate);
    sceneDelegate->sceneWillConnectToSession(scene, scene->session(), options);
    return sceneDelegate;
}
