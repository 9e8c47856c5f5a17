/*
 * Modal presentation between view controllers. A presenter owns the controller it shows through
 * presented_, and the shown one points back only weakly, so the pair never keeps itself alive.
 * Dismissal always ends at the presenter, which drops its reference.
 */
#include "platform/uikit/UIViewController.h"

#include <utility>

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller,
                                             bool animated, Completion completion) {
    // A request is refused when something is already shown or the controller is null. It is still
    // counted and recorded with shown false, and its completion does not run.
    const bool shown = presented_ == nullptr && controller != nullptr;
    ++presentationRequestCount_;
    lastPresentationRequest_ = PresentationRequest{controller, animated, shown};
    if (!shown) {
        return;
    }
    controller->presenting_ = sharedSelf(this);
    presented_ = std::move(controller);
    if (completion) {
        completion();
    }
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    ++dismissalRequestCount_;
    lastDismissalAnimated_ = animated;
    if (!presented_) {
        // A presented controller leaves its dismissal to the one presenting it.
        if (const auto presenter = presenting_.lock()) {
            presenter->dismissViewControllerAnimated(animated, std::move(completion));
        }
        return;
    }
    // Held to the end: it may be the last reference to the closed controller.
    const std::shared_ptr<UIViewController> closed = std::move(presented_);
    // Cleared before the completion runs, so the closed controller no longer forwards dismissals
    // here.
    closed->presenting_.reset();
    if (completion) {
        completion();
    }
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    return presenting_.lock();
}
