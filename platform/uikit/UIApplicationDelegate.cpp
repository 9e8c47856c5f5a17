/*
 * Default answers for every delegate callback, so a subclass overrides only the ones it needs.
 */
#include "platform/uikit/UIApplicationDelegate.h"

bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(
    const std::shared_ptr<UIApplication>&, const LaunchOptions&) {
    // Accepts the launch; UIApplicationMain ignores this answer anyway.
    return true;
}

void UIApplicationDelegate::applicationWillResignActive(const std::shared_ptr<UIApplication>&) {}

void UIApplicationDelegate::applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) {}

void UIApplicationDelegate::applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) {}

void UIApplicationDelegate::applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) {}

void UIApplicationDelegate::applicationWillTerminate(const std::shared_ptr<UIApplication>&) {}

std::shared_ptr<UISceneConfiguration>
UIApplicationDelegate::applicationConfigurationForConnectingSceneSession(
    const std::shared_ptr<UIApplication>&, const std::shared_ptr<UISceneSession>&,
    const std::shared_ptr<UISceneConnectionOptions>&) {
    // With no configuration, connectScene returns null and UIApplicationMain fails the start, so a
    // delegate that must start the main scene has to override this.
    return nullptr;
}
