/*
 * Runs the start as a fixed sequence: the principal class must be absent, an unreadable TZ is
 * reported, then the delegate is made by name and launched, the main window scene is connected and
 * the main run loop runs. A failing check ends the start through failedStart, and no later step
 * runs.
 */
#include "platform/uikit/UIApplicationMain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/TimeZone.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UISceneConnectionOptions.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindowScene.h"

namespace {
int failedStart(const std::string& reason) {
    // Every failure message carries this prefix on standard error.
    std::fprintf(stderr, "UIApplicationMain: %s\n", reason.c_str());
    return EXIT_FAILURE;
}
}  // namespace

int UIApplicationMain(int, char*[], const std::optional<std::string>& principalClassName,
                      const std::string& delegateClassName) {
    // Checked before TZ is read, so this failure prints no TZ warning.
    if (principalClassName) {
        return failedStart("no application class other than the standard one can be used, not \"" +
                           *principalClassName + "\"");
    }
    // The C library quietly takes a misspelt zone as UTC; say so once.
    if (const auto setting = TimeZone::unreadSetting()) {
        std::fprintf(stderr, "TZ \"%s\" names neither a zone nor a rule: UTC is used\n",
                     setting->c_str());
    }
    // Null when no class is registered under exactly this name.
    const RuntimeClass* delegateClass = NSClassFromString(delegateClassName);
    if (!delegateClass) {
        return failedStart("no class named \"" + delegateClassName + "\" for the delegate");
    }
    // Null when the object the class makes is not a UIApplicationDelegate.
    auto delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(delegateClass->create());
    if (!delegate) {
        return failedStart("class \"" + delegateClassName +
                           "\" makes no application delegate with its plain initialiser");
    }

    const auto& application = UIApplication::sharedApplication();
    application->setDelegate(delegate);
    // The answer only matters for launch URLs, and this start has none.
    delegate->applicationDidFinishLaunchingWithOptions(application, {});

    const auto session = std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole);
    // A failed connection still leaves the scene recorded; the start then ends with an error
    // instead of running the loop.
    if (!application->connectScene(std::make_shared<UIWindowScene>(session),
                                   std::make_shared<UISceneConnectionOptions>())) {
        return failedStart("the main scene's configuration names no scene delegate class");
    }

    return RunLoop::main().run() ? EXIT_SUCCESS : EXIT_FAILURE;
}
