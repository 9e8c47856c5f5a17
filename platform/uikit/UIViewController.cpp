#include "platform/uikit/UIViewController.h"

#include <utility>

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller,
                                             bool animated, Completion completion) {
    const bool shown = presented_ == nullptr && controller != nullptr;
    presentationRequests_.push_back({controller, animated, shown});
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
    dismissalRequests_.push_back(animated);
    // Held strongly to the end: closing may drop the last other reference to either controller.
    const std::shared_ptr<UIViewController> presenter =
        presented_ ? sharedSelf(this) : presenting_.lock();
    if (!presenter || !presenter->presented_) {
        return;
    }
    const std::shared_ptr<UIViewController> closed = std::move(presenter->presented_);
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
