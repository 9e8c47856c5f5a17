/*
 * A window's key state is held by its scene as a weak reference. Making a window key replaces the
 * scene's previous key window, and a window without a live scene is shown but never key.
 */
#include "platform/uikit/UIWindow.h"

#include <utility>

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowScene.h"

UIWindow::UIWindow(const std::shared_ptr<UIWindowScene>& windowScene) : windowScene_(windowScene) {}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    rootViewController_ = std::move(controller);
}

void UIWindow::makeKeyAndVisible() {
    hidden_ = false;
    if (const auto scene = windowScene()) {
        scene->keyWindow_ = sharedSelf(this);
    }
}

bool UIWindow::isKeyWindow() const {
    const auto scene = windowScene();
    return scene && scene->keyWindow().get() == this;
}
