#include "platform/uikit/UIViewController.h"

#include <gtest/gtest.h>

namespace {

TEST(UIViewControllerTest, PresentsOneControllerAtATimeAndRecordsEveryRequest) {
    auto presenter = std::make_shared<UIViewController>();
    auto first = std::make_shared<UIViewController>();
    auto second = std::make_shared<UIViewController>();
    int completions = 0;

    presenter->presentViewController(first, true, [&] { ++completions; });
    presenter->presentViewController(second, false, [&] { ++completions; });

    EXPECT_EQ(presenter->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), presenter);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_EQ(completions, 1);
    const auto& requests = presenter->presentationRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].controller.lock(), first);
    EXPECT_TRUE(requests[0].animated);
    EXPECT_TRUE(requests[0].shown);
    EXPECT_EQ(requests[1].controller.lock(), second);
    EXPECT_FALSE(requests[1].animated);
    EXPECT_FALSE(requests[1].shown);
}

TEST(UIViewControllerTest, APresentedControllerAsksItsPresenterToCloseIt) {
    auto presenter = std::make_shared<UIViewController>();
    std::weak_ptr<UIViewController> weakPresented;
    {
        auto presented = std::make_shared<UIViewController>();
        weakPresented = presented;
        presenter->presentViewController(presented, true, nullptr);
    }
    // Only the presenter holds it now; closing it must not touch a destroyed object.
    weakPresented.lock()->dismissViewControllerAnimated(true, nullptr);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_TRUE(weakPresented.expired());
    EXPECT_EQ(presenter->dismissalRequests(), std::vector<bool>{true});
}

TEST(UIViewControllerTest, DismissalRequestsAreRecordedEvenWhenNothingIsShown) {
    auto presenter = std::make_shared<UIViewController>();
    auto presented = std::make_shared<UIViewController>();
    presenter->presentViewController(presented, true, nullptr);
    presenter->dismissViewControllerAnimated(false, nullptr);
    presented->dismissViewControllerAnimated(true, nullptr);  // no longer presented: goes nowhere

    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(presenter->dismissalRequests(), std::vector<bool>{false});
    EXPECT_EQ(presented->dismissalRequests(), std::vector<bool>{true});

    auto next = std::make_shared<UIViewController>();
    presenter->presentViewController(next, true, nullptr);
    EXPECT_EQ(presenter->presentedViewController(), next);
}

}  // namespace
