/*
 * Runs the real start through UIApplicationMain with AppDelegate's registered class name, then
 * inspects the shared application. It expects exactly one connected window scene whose
 * SceneDelegate holds the key window with a WebHostController as its root. It also expects exactly
 * one forwarded event for that scene. The forwarder is cleared before and after, since it is
 * shared by the whole process.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime_interface/SceneEventForwarder.h"
#include "runtime_interface/WebHostController.h"

namespace {

TEST(MainTest, TheStartConnectsOneWindowSceneThatShowsTheHostController) {
    SceneEventForwarder::shared()->reset();
    const std::string delegateName = NSStringFromClass(classOf<AppDelegate>());
    // The name UIApplicationMain uses to look up the delegate class.
    EXPECT_EQ(delegateName, "App.AppDelegate");

    // Zero is the value main passes on as the process's exit status.
    EXPECT_EQ(UIApplicationMain(0, nullptr, std::nullopt, delegateName), 0);

    const auto& application = UIApplication::sharedApplication();
    const auto appDelegate = std::dynamic_pointer_cast<AppDelegate>(application->delegate());
    ASSERT_NE(appDelegate, nullptr);
    // The window belongs to the scene delegate, not the application delegate.
    EXPECT_EQ(appDelegate->window(), nullptr);
    ASSERT_EQ(application->connectedScenes().size(), 1u);
    const auto scene =
        std::dynamic_pointer_cast<UIWindowScene>(application->connectedScenes().front());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->session()->role(), UISceneSession::windowApplicationRole);
    const auto sceneDelegate = std::dynamic_pointer_cast<SceneDelegate>(scene->delegate());
    ASSERT_NE(sceneDelegate, nullptr);
    const auto window = sceneDelegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(scene->keyWindow(), window);
    EXPECT_NE(std::dynamic_pointer_cast<WebHostController>(window->rootViewController()), nullptr);
    ASSERT_EQ(SceneEventForwarder::shared()->events().size(), 1u);
    EXPECT_EQ(SceneEventForwarder::shared()->events()[0].scene.lock(), scene);
    SceneEventForwarder::shared()->reset();
}

}  // namespace
