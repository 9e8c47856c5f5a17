/*
 * Tests modal presentation: one controller at a time per presenter, every request counted, a
 * latest-request record that keeps no controller memory alive, and dismissal forwarded from a
 * presented controller to its presenter.
 */
#include "platform/uikit/UIViewController.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

TEST(UIViewControllerTest, PresentsOneControllerAtATimeAndCountsEveryRequest) {
    auto presenter = std::make_shared<UIViewController>();
    auto first = std::make_shared<UIViewController>();
    auto second = std::make_shared<UIViewController>();
    int completions = 0;

    // Nothing is shown yet, so this request is shown and its completion runs at once.
    presenter->presentViewController(first, true, [&] { ++completions; });
    ASSERT_TRUE(presenter->lastPresentationRequest());
    EXPECT_EQ(presenter->lastPresentationRequest()->controller.lock(), first);
    EXPECT_TRUE(presenter->lastPresentationRequest()->animated);
    EXPECT_TRUE(presenter->lastPresentationRequest()->shown);
    // Refused because first is still shown: it is counted and recorded, but its completion does
    // not run and second gets no presenter.
    presenter->presentViewController(second, false, [&] { ++completions; });

    EXPECT_EQ(presenter->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), presenter);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(presenter->presentationRequestCount(), 2u);
    const auto& latest = presenter->lastPresentationRequest();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->controller.lock(), second);
    EXPECT_FALSE(latest->animated);
    EXPECT_FALSE(latest->shown);
}

// Counts the allocations it made that are still alive.
template <typename T>
struct CountingAllocator {
    using value_type = T;
    explicit CountingAllocator(int& live) : live(&live) {}
    // allocate_shared rebinds the allocator to its own control-block type, which needs this
    // converting constructor so that both share the same counter.
    template <typename U>
    CountingAllocator(const CountingAllocator<U>& other) : live(other.live) {}
    T* allocate(std::size_t n) {
        ++*live;
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        --*live;
        std::allocator<T>().deallocate(p, n);
    }
    bool operator==(const CountingAllocator&) const = default;
    int* live;
};

TEST(UIViewControllerTest, KeepsNoMemoryOfTheControllersItShowedBeyondTheLatest) {
    const auto presenter = std::make_shared<UIViewController>();
    int live = 0;
    for (int shown = 0; shown < 1000; ++shown) {
        // Made in one allocation with its count, which a weak reference alone keeps alive.
        presenter->presentViewController(
            std::allocate_shared<UIViewController>(CountingAllocator<UIViewController>(live)), true,
            nullptr);
        // The presented controller forwards its dismissal to the presenter, so the presenter's
        // count rises once per pass.
        presenter->presentedViewController()->dismissViewControllerAnimated(false, nullptr);
    }
    // Only the latest request's weak reference may still hold a block, the 1000th controller's;
    // the 999 before it must have been freed.
    EXPECT_LE(live, 1);
    EXPECT_EQ(presenter->presentationRequestCount(), 1000u);
    EXPECT_EQ(presenter->dismissalRequestCount(), 1000u);
    EXPECT_EQ(presenter->lastDismissalAnimated(), false);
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
    // The temporary from lock() kept the controller alive through its own dismissal call. Once
    // that statement ended, the presenter's reference had been the last one, so the controller is
    // gone now.
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_TRUE(weakPresented.expired());
    // The request was counted on the presented controller and again on the presenter it was
    // forwarded to; only the presenter's count is checked here.
    EXPECT_EQ(presenter->dismissalRequestCount(), 1u);
    EXPECT_EQ(presenter->lastDismissalAnimated(), true);
}

TEST(UIViewControllerTest, DismissalRequestsAreRecordedEvenWhenNothingIsShown) {
    auto presenter = std::make_shared<UIViewController>();
    auto presented = std::make_shared<UIViewController>();
    presenter->presentViewController(presented, true, nullptr);
    presenter->dismissViewControllerAnimated(false, nullptr);
    presented->dismissViewControllerAnimated(true, nullptr);  // no longer presented: goes nowhere

    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(presenter->dismissalRequestCount(), 1u);
    EXPECT_EQ(presenter->lastDismissalAnimated(), false);
    // The presented controller counts its own request even though it forwarded nothing.
    EXPECT_EQ(presented->dismissalRequestCount(), 1u);
    EXPECT_EQ(presented->lastDismissalAnimated(), true);

    // The presenter is free again, so a new presentation is shown.
    auto next = std::make_shared<UIViewController>();
    presenter->presentViewController(next, true, nullptr);
    EXPECT_EQ(presenter->presentedViewController(), next);
}

}  // namespace
