#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIResponder.h"

class UIApplicationDelegate;
class UIScene;
class UISceneConnectionOptions;
class UISceneDelegate;

// The running application: it holds the application's delegate and its connected scenes, and
// connects scenes the way the system does.
class UIApplication : public UIResponder {
  public:
    static const std::shared_ptr<UIApplication>& sharedApplication();

    const std::shared_ptr<UIApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate);

    // Asks the delegate for the scene's configuration, creates the scene delegate from the
    // configuration's delegate class, gives it to the scene and tells it of the connection.
    // Returns that scene delegate, or null when the configuration names no class that makes
    // one; the scene is connected either way, without a delegate then.
    std::shared_ptr<UISceneDelegate> connectScene(
        const std::shared_ptr<UIScene>& scene,
        const std::shared_ptr<UISceneConnectionOptions>& options);

    const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const {
        return connectedScenes_;
    }

  private:
    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<UIScene>> connectedScenes_;
};
