#pragma once

#include <memory>

#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"

class UIWindow;

// Accepts the launch and gives every connecting scene session the one scene configuration,
// whose delegate sets up the window. Keeps no state of its own.
class AppDelegate : public UIResponder, public UIApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
                                                  const LaunchOptions& launchOptions) override;
    void applicationWillResignActive(const std::shared_ptr<UIApplication>& application) override;
    void applicationDidEnterBackground(const std::shared_ptr<UIApplication>& application) override;
    void applicationWillEnterForeground(const std::shared_ptr<UIApplication>& application) override;
    void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& application) override;
    void applicationWillTerminate(const std::shared_ptr<UIApplication>& application) override;
    std::shared_ptr<UISceneConfiguration> applicationConfigurationForConnectingSceneSession(
        const std::shared_ptr<UIApplication>& application,
        const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>& options) override;

    // Only the platform may set it; this code never does.
    const std::shared_ptr<UIWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window);

  private:
    std::shared_ptr<UIWindow> window_;
};
