/*
 * Tests that making a window key shows it and moves the scene's key status to it. They also check
 * that the scene holds its key window only weakly, and that a window without a scene can still be
 * shown.
 */
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowScene.h"

namespace {

TEST(UIWindowTest, MakingAWindowKeyShowsItAndTakesKeyFromTheScenesOtherWindow) {
    auto scene = std::make_shared<UIWindowScene>(
        std::make_shared<UISceneSession>(UISceneSession::windowApplicationRole));
    auto first = std::make_shared<UIWindow>(scene);
    auto second = std::make_shared<UIWindow>(scene);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_EQ(first->windowScene(), scene);

    first->makeKeyAndVisible();
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isKeyWindow());

    second->makeKeyAndVisible();
    // The first window stays shown; only its key status moved to the second.
    EXPECT_FALSE(first->isHidden());
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_EQ(scene->keyWindow(), second);

    second.reset();
    EXPECT_EQ(scene->keyWindow(), nullptr);  // the scene does not keep its key window alive
}

TEST(UIWindowTest, AWindowWithoutSceneIsShownButNeverKey) {
    // With no scene to record it in, makeKeyAndVisible can only clear hidden_.
    auto window = std::make_shared<UIWindow>(nullptr);
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(window->rootViewController(), root);
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(window->isKeyWindow());
}

}  // namespace
