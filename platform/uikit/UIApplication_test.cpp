/*
 * Tests connectScene on fresh UIApplication objects with an application delegate that configures
 * each session with a given scene delegate class. One connection yields a scene delegate that
 * records what it was told. The other has no class and leaves the scene connected but without a
 * delegate.
 */
#include "platform/uikit/UIApplication.h"

#include <gtest/gtest.h>

#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneConfiguration.h"
#include "platform/uikit/UISceneConnectionOptions.h"
#include "platform/uikit/UISceneDelegate.h"
#include "platform/uikit/UISceneSession.h"

namespace {

class ConnectionRecorder : public NSObject, public UISceneDelegate {
  public:
    void sceneWillConnectToSession(
        const std::shared_ptr<UIScene>& scene, const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>& options) override {
        // One entry per call, so the size check shows the scene delegate is told of the connection
        // exactly once.
        connections.push_back({scene, session, options});
    }

    // Weak: the scene owns this delegate.
    struct Connection {
        std::weak_ptr<UIScene> scene;
        std::weak_ptr<UISceneSession> session;
        std::weak_ptr<UISceneConnectionOptions> options;
    };
    std::vector<Connection> connections;
};

// Registers the recorder so its class can create it with the plain initialiser.
const auto connectionRecorderClass =
    defineClass<ConnectionRecorder>("Test.ConnectionRecorder").initialiser<>();

// Configures every session with the class it was given, and remembers the sessions it saw.
class ConfiguringDelegate : public UIApplicationDelegate {
  public:
    explicit ConfiguringDelegate(const RuntimeClass* sceneDelegateClass)
        : sceneDelegateClass_(sceneDelegateClass) {}

    std::shared_ptr<UISceneConfiguration> applicationConfigurationForConnectingSceneSession(
        const std::shared_ptr<UIApplication>&, const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>&) override {
        sessions.push_back(session);
        auto configuration = std::make_shared<UISceneConfiguration>("Test", session->role());
        if (sceneDelegateClass_) {
            // With a null class the configuration names no delegate class, which the second test
            // relies on.
            configuration->setDelegateClass(*sceneDelegateClass_);
        }
        return configuration;
    }

    std::vector<std::shared_ptr<UISceneSession>> sessions;

  private:
    const RuntimeClass* sceneDelegateClass_;
};

TEST(UIApplicationTest, ConnectsASceneToADelegateMadeFromItsConfiguration) {
    // A fresh application, so the shared one and its scenes from other tests play no part.
    auto application = std::make_shared<UIApplication>();
    // Made directly, not by name: connectScene takes the application delegate as given, and only
    // the scene delegate is made from a class.
    auto appDelegate = std::make_shared<ConfiguringDelegate>(&classOf<ConnectionRecorder>());
    application->setDelegate(appDelegate);
    auto session = std::make_shared<UISceneSession>("Test.OtherRole");
    auto scene = std::make_shared<UIScene>(session);
    auto options = std::make_shared<UISceneConnectionOptions>();

    auto sceneDelegate = application->connectScene(scene, options);

    // The returned delegate must be an object of the recorder's class, not just any
    // UISceneDelegate.
    auto recorder = std::dynamic_pointer_cast<ConnectionRecorder>(sceneDelegate);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(scene->delegate(), sceneDelegate);
    EXPECT_EQ(appDelegate->sessions, std::vector{session});
    ASSERT_EQ(recorder->connections.size(), 1u);
    // The weak pointers still lock because the test itself holds the scene, session and options.
    EXPECT_EQ(recorder->connections[0].scene.lock(), scene);
    EXPECT_EQ(recorder->connections[0].session.lock(), session);
    EXPECT_EQ(recorder->connections[0].options.lock(), options);
    EXPECT_EQ(application->connectedScenes(), std::vector{scene});
}

TEST(UIApplicationTest, AConfigurationWithoutDelegateClassLeavesTheSceneWithoutDelegate) {
    auto application = std::make_shared<UIApplication>();
    application->setDelegate(std::make_shared<ConfiguringDelegate>(nullptr));
    auto scene = std::make_shared<UIScene>(
        std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole));

    EXPECT_EQ(application->connectScene(scene, std::make_shared<UISceneConnectionOptions>()),
              nullptr);
    EXPECT_EQ(scene->delegate(), nullptr);
    // The scene is in the connected list even though no delegate was made for it.
    EXPECT_EQ(application->connectedScenes(), std::vector{scene});
}

}  // namespace
