/*
 * Checks AppDelegate on its own, without a running application: the configuration it gives each
 * session role, how the scene delegate class is registered, that the launch and life-cycle
 * callbacks leave every observable state alone, and the order in which setWindow stores and
 * releases windows. Each test gets a fresh application, delegate and connection options from the
 * fixture.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include "app/ReleaseWatchedWindow.h"
#include "app/SceneDelegate.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UISceneConfiguration.h"
#include "platform/uikit/UISceneConnectionOptions.h"
#include "platform/uikit/UISceneSession.h"
#include "runtime_interface/SceneEventForwarder.h"

namespace {

class AppDelegateTest : public ::testing::Test {
  protected:
    // The forwarder is one shared object for the whole test binary, so it is emptied before and
    // after each test; otherwise events left by another test would break the empty check at the
    // end of the life-cycle test.
    void SetUp() override { SceneEventForwarder::shared()->reset(); }
    void TearDown() override { SceneEventForwarder::shared()->reset(); }

    std::shared_ptr<UIApplication> application = std::make_shared<UIApplication>();
    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<UISceneConnectionOptions> options =
        std::make_shared<UISceneConnectionOptions>();
};

TEST_F(AppDelegateTest, EverySessionGetsANewDefaultConfigurationForItsOwnRole) {
    const char* roles[] = {UISceneSession::windowApplicationRole,
                           "UIWindowSceneSessionRoleExternalDisplayNonInteractive", ""};
    for (const char* role : roles) {
        SCOPED_TRACE(role);
        auto session = std::make_shared<UISceneSession>(role);
        auto first = delegate->applicationConfigurationForConnectingSceneSession(application,
                                                                                 session, options);
        auto second = delegate->applicationConfigurationForConnectingSceneSession(application,
                                                                                  session, options);
        ASSERT_TRUE(first && second);
        // Two calls for the same session must give two different objects, which shows that no
        // configuration is cached and shared.
        EXPECT_NE(first, second);
        for (const auto& configuration : {first, second}) {
            EXPECT_EQ(configuration->name(), "Default Configuration");
            EXPECT_EQ(configuration->role(), role);
            EXPECT_EQ(configuration->delegateClass(), &classOf<SceneDelegate>());
        }
    }
}

TEST_F(AppDelegateTest, TheSceneDelegateClassIsKnownByItsModuleName) {
    auto configuration = delegate->applicationConfigurationForConnectingSceneSession(
        application, std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole),
        options);
    const RuntimeClass* sceneDelegateClass = configuration->delegateClass();
    ASSERT_NE(sceneDelegateClass, nullptr);
    EXPECT_EQ(NSStringFromClass(*sceneDelegateClass), "App.SceneDelegate");
    // Only the module-qualified name is registered; the bare class name finds nothing.
    EXPECT_EQ(NSClassFromString("SceneDelegate"), nullptr);
    // create() must build an actual SceneDelegate, not just some object.
    EXPECT_NE(std::dynamic_pointer_cast<SceneDelegate>(sceneDelegateClass->create()), nullptr);
}

TEST_F(AppDelegateTest, LaunchAndLifeCycleCallbacksChangeNothing) {
    auto window = std::make_shared<UIWindow>(nullptr);
    delegate->setWindow(window);

    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(
        application, {{"Test.LaunchOption", std::make_shared<NSObject>()}}));
    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(application, {}));
    delegate->applicationWillResignActive(application);
    delegate->applicationDidEnterBackground(application);
    delegate->applicationWillEnterForeground(application);
    delegate->applicationDidBecomeActive(application);
    delegate->applicationWillTerminate(application);

    EXPECT_EQ(delegate->window(), window);
    // The window was made by the test and stays hidden: none of the callbacks shows it or touches
    // the application's delegate, scenes or forwarded events.
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(application->delegate(), nullptr);
    EXPECT_TRUE(application->connectedScenes().empty());
    EXPECT_TRUE(SceneEventForwarder::shared()->events().empty());
}

TEST_F(AppDelegateTest, ANewWindowIsStoredBeforeTheOldOneIsReleased) {
    const UIWindow* storedWhenReleased = nullptr;
    // The watched window's only reference is the one the delegate holds, since it is given a
    // temporary; the callback records what the delegate holds at the moment it runs.
    delegate->setWindow(std::make_shared<ReleaseWatchedWindow>(
        nullptr, [&] { storedWhenReleased = delegate->window().get(); }));
    auto next = std::make_shared<UIWindow>(nullptr);

    // Replacing the window drops that last reference, so the callback runs inside setWindow;
    // seeing next there proves the store happened before the release.
    delegate->setWindow(next);

    EXPECT_EQ(storedWhenReleased, next.get());
    EXPECT_EQ(delegate->window(), next);
}

}  // namespace
