#pragma once

#include <memory>

#include "platform/uikit/UIResponder.h"

class UIViewController;
class UIWindowScene;

// A window of a window scene. It shows its root view controller, and stays hidden and without
// input until it is made key and visible.
class UIWindow : public UIResponder {
  public:
    explicit UIWindow(const std::shared_ptr<UIWindowScene>& windowScene);

    // Null once the scene is gone; the scene does not keep its windows alive, nor they it.
    std::shared_ptr<UIWindowScene> windowScene() const { return windowScene_.lock(); }

    const std::shared_ptr<UIViewController>& rootViewController() const {
        return rootViewController_;
    }
    void setRootViewController(std::shared_ptr<UIViewController> controller);

    // Shows the window and makes it its scene's key window, taking that from any other.
    void makeKeyAndVisible();

    bool isKeyWindow() const;
    bool isHidden() const { return hidden_; }

  private:
    const std::weak_ptr<UIWindowScene> windowScene_;
    std::shared_ptr<UIViewController> rootViewController_;
    bool hidden_ = true;
};
