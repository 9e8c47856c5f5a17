/*
 * Tests that the shared SceneEventForwarder records each forwarded scene event in order and
 * reports it to its observer while holding the event's objects only through weak pointers. The
 * forwarder is a single shared instance, so both tests reset it before and after running. The
 * second test checks that a connection event copies the delegate window's state at the moment it
 * is forwarded.
 */
#include "runtime_interface/SceneEventForwarder.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserActivity.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uikit/UISceneConnectionOptions.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "platform/uikit/UIWindowSceneDelegate.h"

namespace {

// Acts as the scene's delegate so that a forwarded connection has a window to record.
class WindowHolder : public NSObject, public UIWindowSceneDelegate {
  public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }

  private:
    std::shared_ptr<UIWindow> window_;
};

class SceneEventForwarderTest : public ::testing::Test {
  protected:
    // The forwarder outlives every test, so resetting it on both sides keeps one test's events and
    // observer out of the next.
    void SetUp() override { SceneEventForwarder::shared()->reset(); }
    void TearDown() override { SceneEventForwarder::shared()->reset(); }

    const std::shared_ptr<SceneEventForwarder>& forwarder = SceneEventForwarder::shared();
    std::shared_ptr<UISceneSession> session =
        std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole);
    std::shared_ptr<UIWindowScene> scene = std::make_shared<UIWindowScene>(session);
};

TEST_F(SceneEventForwarderTest, RecordsAndReportsEachEventWithoutKeepingItsObjects) {
    std::vector<SceneEventForwarder::Event::Kind> observed;
    // Each event is reported as it is forwarded, so the observed kinds follow the order of the
    // three calls below.
    forwarder->setObserver([&](const SceneEventForwarder::Event& event) {
        observed.push_back(event.kind);
        EXPECT_EQ(event.scene.lock(), scene);  // still alive while it is being reported
    });
    auto options = std::make_shared<UISceneConnectionOptions>();
    auto context = std::make_shared<UIOpenURLContext>(nullptr);
    auto activity = std::make_shared<NSUserActivity>("Test.Activity");

    forwarder->forwardConnection(scene, session, options);
    forwarder->forwardURLContexts(scene, {context});
    forwarder->forwardUserActivity(scene, activity);

    using Kind = SceneEventForwarder::Event::Kind;
    EXPECT_EQ(observed, (std::vector{Kind::connection, Kind::urlContexts, Kind::userActivity}));
    const auto& events = forwarder->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].session.lock(), session);
    EXPECT_EQ(events[0].options.lock(), options);
    EXPECT_EQ(events[0].window.window.lock(), nullptr);  // the scene has no delegate
    ASSERT_EQ(events[1].contexts.size(), 1u);
    EXPECT_EQ(events[1].contexts[0].lock(), context);
    EXPECT_EQ(events[2].userActivity.lock(), activity);

    // If the recorded events held strong references, the scene would stay alive here, and the weak
    // pointer would not expire.
    std::weak_ptr<UIWindowScene> weakScene = scene;
    scene.reset();
    session.reset();
    EXPECT_TRUE(weakScene.expired());

    forwarder->reset();
    EXPECT_TRUE(forwarder->events().empty());
    // A null scene is enough here because this call only checks that no observer runs after reset.
    forwarder->forwardUserActivity(nullptr, activity);
    EXPECT_EQ(observed.size(), 3u);  // reset dropped the observer too
}

TEST_F(SceneEventForwarderTest, AConnectionRecordsTheDelegatesWindowAsItWasThen) {
    auto delegate = std::make_shared<WindowHolder>();
    scene->setDelegate(delegate);
    auto window = std::make_shared<UIWindow>(scene);
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    delegate->setWindow(window);

    // The same connection is forwarded before and after makeKeyAndVisible, so the two events
    // differ only in the key and visible flags they copied.
    forwarder->forwardConnection(scene, session, nullptr);
    window->makeKeyAndVisible();
    forwarder->forwardConnection(scene, session, nullptr);

    const auto& events = forwarder->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].window.window.lock(), window);
    EXPECT_EQ(events[0].window.rootViewController.lock(), root);
    EXPECT_FALSE(events[0].window.key);
    EXPECT_FALSE(events[0].window.visible);
    EXPECT_TRUE(events[1].window.key);
    EXPECT_TRUE(events[1].window.visible);
}

}  // namespace
