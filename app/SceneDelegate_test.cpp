/*
 * Drives SceneDelegate's methods directly and treats the shared SceneEventForwarder's recorded
 * events as their output. Each event holds a kind plus weak references to the scene, session,
 * options, window snapshot, contexts or activity. The fixture builds scenes that already hold the
 * delegate and share one session. Each test makes one or two delegate calls and checks both the
 * delegate's window and what the forwarder recorded.
 */
#include "app/SceneDelegate.h"

#include <gtest/gtest.h>

#include <set>

#include "app/ReleaseWatchedWindow.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uikit/UISceneConnectionOptions.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime_interface/SceneEventForwarder.h"
#include "runtime_interface/WebHostController.h"

namespace {

using Kind = SceneEventForwarder::Event::Kind;
using Contexts = std::set<std::shared_ptr<UIOpenURLContext>>;

class SceneDelegateTest : public ::testing::Test {
  protected:
    // The forwarder is one object for the whole process, so it is cleared on both sides of every
    // test; events from another test would otherwise change the size checks below.
    void SetUp() override { SceneEventForwarder::shared()->reset(); }
    void TearDown() override { SceneEventForwarder::shared()->reset(); }

    // As the platform does it: the scene owns its delegate before the connection is told.
    template <typename Scene>
    std::shared_ptr<Scene> makeScene() {
        // Every scene is built on the fixture's one session, so the session passed to the
        // connection and the scene's own session are the same object.
        auto scene = std::make_shared<Scene>(session);
        scene->setDelegate(delegate);
        return scene;
    }

    const std::vector<SceneEventForwarder::Event>& events() const {
        return SceneEventForwarder::shared()->events();
    }

    std::shared_ptr<SceneDelegate> delegate = std::make_shared<SceneDelegate>();
    std::shared_ptr<UISceneSession> session =
        std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole);
};

TEST_F(SceneDelegateTest, AWindowSceneIsShownWithTheHostControllerBeforeTheRuntimeHearsOfIt) {
    auto scene = makeScene<UIWindowScene>();
    auto context = std::make_shared<UIOpenURLContext>(nullptr);
    auto options = std::make_shared<UISceneConnectionOptions>(Contexts{context});

    delegate->sceneWillConnectToSession(scene, session, options);

    const auto window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowScene(), scene);
    EXPECT_NE(std::dynamic_pointer_cast<WebHostController>(window->rootViewController()), nullptr);
    // The URLs that came with the connection reach the runtime only inside the options.
    ASSERT_EQ(events().size(), 1u);
    const auto& connection = events()[0];
    EXPECT_EQ(connection.kind, Kind::connection);
    EXPECT_EQ(connection.scene.lock(), scene);
    EXPECT_EQ(connection.session.lock(), session);
    EXPECT_EQ(connection.options.lock(), options);
    // The window snapshot is taken when the forwarder hears of the connection, so key and visible
    // being true shows the forwarding came after makeKeyAndVisible.
    EXPECT_EQ(connection.window.window.lock(), window);
    EXPECT_EQ(connection.window.rootViewController.lock(), window->rootViewController());
    EXPECT_TRUE(connection.window.key);
    EXPECT_TRUE(connection.window.visible);
}

TEST_F(SceneDelegateTest, ASceneThatIsNoWindowSceneChangesNothingAndIsNotPassedOn) {
    // The window is stored beforehand so the test can see that the delegate leaves it as it was.
    auto window = std::make_shared<UIWindow>(nullptr);
    delegate->setWindow(window);

    // A plain UIScene fails the cast to UIWindowScene, so the delegate returns before touching the
    // window or the forwarder.
    delegate->sceneWillConnectToSession(makeScene<UIScene>(), session,
                                        std::make_shared<UISceneConnectionOptions>());

    EXPECT_EQ(delegate->window(), window);
    EXPECT_EQ(window->rootViewController(), nullptr);
    // Still hidden because makeKeyAndVisible was never reached.
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(events().empty());
}

TEST_F(SceneDelegateTest, EachConnectionReplacesTheWindowReleasingTheOldOneOnlyOnceTheNewIsStored) {
    auto scene = makeScene<UIWindowScene>();
    // Set from inside the old window's destructor: it records whatever the delegate holds at the
    // moment of release.
    const UIWindow* storedWhenReleased = nullptr;
    bool released = false;
    // After setWindow the delegate holds the only reference, so replacing it in the next
    // connection runs the destructor and the callback.
    delegate->setWindow(std::make_shared<ReleaseWatchedWindow>(scene, [&] {
        released = true;
        storedWhenReleased = delegate->window().get();
    }));

    delegate->sceneWillConnectToSession(scene, session, nullptr);
    ASSERT_TRUE(released);
    // Weak, so the test itself does not keep the first window alive and its release can be seen at
    // the second connection.
    const std::weak_ptr<UIWindow> first = delegate->window();
    // The pointer seen during release equals the new window, so the new one was already stored
    // when the old one went.
    EXPECT_EQ(storedWhenReleased, first.lock().get());
    // The root controller is reached only through the window, so it expires together with it.
    const std::weak_ptr<UIViewController> firstRoot = first.lock()->rootViewController();

    delegate->sceneWillConnectToSession(scene, session, nullptr);
    const auto second = delegate->window();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstRoot.expired());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WebHostController>(second->rootViewController()), nullptr);
    EXPECT_TRUE(second->isKeyWindow());
    // One connection event per call, the second carrying the replacement window.
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1].window.window.lock(), second);
}

TEST_F(SceneDelegateTest, URLContextsArePassedOnAsTheSameObjectsWhateverTheScene) {
    auto context = std::make_shared<UIOpenURLContext>(nullptr);
    auto other = std::make_shared<UIOpenURLContext>(nullptr);
    // Each case gives a reason shown by SCOPED_TRACE when it fails, a scene and the set to pass
    // on.
    const struct {
        const char* why;
        std::shared_ptr<UIScene> scene;
        Contexts contexts;
    } cases[] = {
        {"an empty set is still passed on", makeScene<UIWindowScene>(), {}},
        {"every context, untouched", makeScene<UIWindowScene>(), {context, other}},
        {"the kind of scene is not tested", makeScene<UIScene>(), {context}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared per case so each case sees exactly its own single event at index 0.
        SceneEventForwarder::shared()->reset();
        delegate->sceneOpenURLContexts(c.scene, c.contexts);
        ASSERT_EQ(events().size(), 1u);
        EXPECT_EQ(events()[0].kind, Kind::urlContexts);
        EXPECT_EQ(events()[0].scene.lock(), c.scene);
        // The forwarder keeps weak references; locking them back into a set of shared pointers
        // compares by identity, so equal sets mean the very same context objects were passed on.
        Contexts passed;
        for (const auto& weak : events()[0].contexts) {
            passed.insert(weak.lock());
        }
        EXPECT_EQ(passed, c.contexts);
    }
    // Forwarding URLs never creates a window, whatever the scene.
    EXPECT_EQ(delegate->window(), nullptr);
}

TEST_F(SceneDelegateTest, AUserActivityOfAnyTypeIsPassedOn) {
    auto scene = makeScene<UIScene>();
    // The empty type is passed on like any other, since the delegate hands the activity on without
    // looking at it.
    for (const char* type : {"Test.Browsing", ""}) {
        SCOPED_TRACE(type);
        SceneEventForwarder::shared()->reset();
        auto activity = std::make_shared<NSUserActivity>(type);
        delegate->sceneContinueUserActivity(scene, activity);
        ASSERT_EQ(events().size(), 1u);
        EXPECT_EQ(events()[0].kind, Kind::userActivity);
        EXPECT_EQ(events()[0].scene.lock(), scene);
        EXPECT_EQ(events()[0].userActivity.lock(), activity);
    }
}

}  // namespace
