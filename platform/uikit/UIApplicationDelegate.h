#pragma once

#include <map>
#include <memory>
#include <string>

class NSObject;
class UIApplication;
class UISceneConfiguration;
class UISceneConnectionOptions;
class UISceneSession;

// What the system tells the application's delegate. Every callback is optional: by default the
// launch is accepted, the life-cycle callbacks do nothing and no scene configuration is given.
class UIApplicationDelegate {
  public:
    using LaunchOptions = std::map<std::string, std::shared_ptr<NSObject>>;

    virtual ~UIApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(
        const std::shared_ptr<UIApplication>& application, const LaunchOptions& launchOptions);
    virtual void applicationWillResignActive(const std::shared_ptr<UIApplication>& application);
    virtual void applicationDidEnterBackground(const std::shared_ptr<UIApplication>& application);
    virtual void applicationWillEnterForeground(const std::shared_ptr<UIApplication>& application);
    virtual void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& application);
    virtual void applicationWillTerminate(const std::shared_ptr<UIApplication>& application);
    virtual std::shared_ptr<UISceneConfiguration> applicationConfigurationForConnectingSceneSession(
        const std::shared_ptr<UIApplication>& application,
        const std::shared_ptr<UISceneSession>& session,
        const std::shared_ptr<UISceneConnectionOptions>& options);
};
