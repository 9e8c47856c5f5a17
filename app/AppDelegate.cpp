/*
 * Registers AppDelegate with the runtime under the name App.AppDelegate and answers the platform's
 * application callbacks. Launch is accepted by returning true, and the other life-cycle callbacks
 * do nothing. Each connecting scene session is handed a freshly made configuration that carries
 * the session's role and names SceneDelegate as the class its scene delegate is made from.
 */
#include "app/AppDelegate.h"

#include <utility>

#include "app/SceneDelegate.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UISceneConfiguration.h"
#include "platform/uikit/UISceneSession.h"

namespace {
// Runs during static initialisation, so the class can be found by its name once the program runs;
// initialiser<> with no arguments lets it be built with its default constructor.
const auto registration = defineClass<AppDelegate>("App.AppDelegate").initialiser<>();
}  // namespace

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>&,
                                                           const LaunchOptions&) {
    return true;
}

void AppDelegate::applicationWillResignActive(const std::shared_ptr<UIApplication>&) {}

void AppDelegate::applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) {}

void AppDelegate::applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) {}

void AppDelegate::applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) {}

void AppDelegate::applicationWillTerminate(const std::shared_ptr<UIApplication>&) {}

std::shared_ptr<UISceneConfiguration>
AppDelegate::applicationConfigurationForConnectingSceneSession(
    const std::shared_ptr<UIApplication>&, const std::shared_ptr<UISceneSession>& session,
    const std::shared_ptr<UISceneConnectionOptions>&) {
    // A new one each time: the platform may keep and change what it is given.
    auto configuration =
        std::make_shared<UISceneConfiguration>("Default Configuration", session->role());
    configuration->setDelegateClass(classOf<SceneDelegate>());
    return configuration;
}

void AppDelegate::setWindow(std::shared_ptr<UIWindow> window) {
    // Assignment stores the new window first and releases the old one after.
    window_ = std::move(window);
}
