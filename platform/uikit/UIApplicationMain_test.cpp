/*
 * Runs UIApplicationMain end to end with delegates created by name. One start launches, configures
 * and connects the main window scene and runs a main-queue block before returning 0. Failing
 * starts must say why on standard error, and the TZ warning is counted for each setting.
 */
#include "platform/uikit/UIApplicationMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UISceneConfiguration.h"
#include "platform/uikit/UISceneDelegate.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindowScene.h"

namespace {

// The start creates the delegates by name, so they report to this record.
struct StartRecord {
    std::vector<std::string> steps;
    std::shared_ptr<UIScene> scene;
    std::shared_ptr<UISceneSession> session;
};
// A function-local static shared by the delegates the start creates and by the tests; the start
// test clears it before and after use.
StartRecord& startRecord() {
    static StartRecord record;
    return record;
}

class StartingSceneDelegate : public NSObject, public UISceneDelegate {
  public:
    void sceneWillConnectToSession(const std::shared_ptr<UIScene>& scene,
                                   const std::shared_ptr<UISceneSession>& session,
                                   const std::shared_ptr<UISceneConnectionOptions>&) override {
        startRecord().steps.push_back("connect");
        startRecord().scene = scene;
        startRecord().session = session;
        // Queued from inside the connection, so "main queue" can only follow "connect", and it
        // appears only if the main run loop ran the block before UIApplicationMain returned.
        DispatchQueue::main().async([] { startRecord().steps.push_back("main queue"); });
    }
};

class StartingAppDelegate : public NSObject, public UIApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>&,
                                                  const LaunchOptions&) override {
        startRecord().steps.push_back("launch");
        return true;
    }

    std::shared_ptr<UISceneConfiguration> applicationConfigurationForConnectingSceneSession(
        const std::shared_ptr<UIApplication>&, const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>&) override {
        // The role goes into the step, so the expected steps show the main scene's session has the
        // window application role.
        startRecord().steps.push_back("configure " + session->role());
        auto configuration = std::make_shared<UISceneConfiguration>("Test", session->role());
        configuration->setDelegateClass(classOf<StartingSceneDelegate>());
        return configuration;
    }
};

// Overrides nothing, so the default null configuration makes the start fail after launch.
class UnconfiguringAppDelegate : public NSObject, public UIApplicationDelegate {};
class NoDelegate : public NSObject {};

// Defined at namespace scope, so these run before any test; initialiser<>() offers the plain
// initialiser that creation by name uses.
const auto startingSceneDelegateClass =
    defineClass<StartingSceneDelegate>("Test.StartingSceneDelegate").initialiser<>();
const auto startingAppDelegateClass =
    defineClass<StartingAppDelegate>("Test.StartingAppDelegate").initialiser<>();
const auto unconfiguringAppDelegateClass =
    defineClass<UnconfiguringAppDelegate>("Test.UnconfiguringAppDelegate").initialiser<>();
const auto noDelegateClass = defineClass<NoDelegate>("Test.NoDelegate").initialiser<>();

TEST(UIApplicationMainTest, LaunchesConnectsTheMainWindowSceneAndRunsTheMainQueue) {
    startRecord() = {};
    EXPECT_EQ(UIApplicationMain(0, nullptr, std::nullopt, "Test.StartingAppDelegate"), 0);

    const std::vector<std::string> expected{
        "launch", std::string("configure ") + UISceneSession::windowApplicationRole, "connect",
        "main queue"};
    EXPECT_EQ(startRecord().steps, expected);
    // The start's scene must be a UIWindowScene, and its session must be the one the scene
    // delegate was given.
    EXPECT_NE(std::dynamic_pointer_cast<UIWindowScene>(startRecord().scene), nullptr);
    EXPECT_EQ(startRecord().session, startRecord().scene->session());
    EXPECT_NE(std::dynamic_pointer_cast<StartingAppDelegate>(
                  UIApplication::sharedApplication()->delegate()),
              nullptr);
    // Cleared again so the static record lets go of the scene and session once the test ends.
    startRecord() = {};
}

TEST(UIApplicationMainTest, AStartThatCannotGoOnSaysWhyAndFails) {
    // Each case stops at a different check, and the message piece names that check.
    // "StartingAppDelegate" lacks the "Test." prefix it was registered with. The last case fails
    // on the principal class before its valid delegate name is looked up.
    const struct {
        const char* why;
        std::optional<std::string> principalClassName;
        std::string delegateClassName;
        const char* message;
    } cases[] = {
        {"unknown delegate name", std::nullopt, "Test.Missing", "no class named \"Test.Missing\""},
        {"the name must match exactly", std::nullopt, "StartingAppDelegate", "no class named"},
        {"class is no application delegate", std::nullopt, "Test.NoDelegate",
         "makes no application delegate"},
        {"delegate gives no scene delegate", std::nullopt, "Test.UnconfiguringAppDelegate",
         "names no scene delegate class"},
        {"own application class", "Test.StartingAppDelegate", "Test.StartingAppDelegate",
         "no application class other than the standard one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        testing::internal::CaptureStderr();
        const int status = UIApplicationMain(0, nullptr, c.principalClassName, c.delegateClassName);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

TEST(UIApplicationMainTest, SaysOnceAtStartWhenTzNamesNeitherAZoneNorARule) {
    // Each TZ value with how often the warning must appear: a zone name in the wrong case and an
    // unknown one are warned of once, while a correct zone name, a rule and the last two cases
    // give none.
    const struct {
        std::optional<std::string> tz;
        std::size_t said;
    } cases[] = {
        {"Europe/berlin", 1}, {"Nowhere/Atlantis", 1}, {"Europe/Berlin", 0}, {"JST-9", 0}, {"", 0},
        {std::nullopt, 0},
    };
    // Starts with TZ unset and puts back the TZ the test found once it ends.
    TimeZoneOverride tz{std::nullopt};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz.value_or("unset"));
        tz.change(c.tz);
        testing::internal::CaptureStderr();
        // A start that fails at once still has the setting read first.
        UIApplicationMain(0, nullptr, std::nullopt, "Test.Missing");
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::string message =
            "TZ \"" + c.tz.value_or("") + "\" names neither a zone nor a rule: UTC is used\n";
        std::size_t said = 0;
        // Counts every occurrence, searching again one character past each hit, so a warning
        // printed twice is caught.
        for (auto at = errors.find(message); at != std::string::npos;
             at = errors.find(message, at + 1)) {
            ++said;
        }
        EXPECT_EQ(said, c.said) << errors;
    }
}

}  // namespace
