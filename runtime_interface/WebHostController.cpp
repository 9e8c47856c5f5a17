/*
 * Reports to the observer each presentation and dismissal made through the base view controller.
 * It reports a change only when presentedViewController shows that the base call actually changed
 * it.
 */
#include "runtime_interface/WebHostController.h"

#include <utility>

void WebHostController::presentViewController(std::shared_ptr<UIViewController> controller,
                                              bool animated, Completion completion) {
    UIViewController::presentViewController(controller, animated, std::move(completion));
    // A presentation that the base call did not carry out leaves another controller presented, so
    // nothing is reported.
    if (observer_ && controller && presentedViewController() == controller) {
        observer_(Change::presented, controller);
    }
}

void WebHostController::dismissViewControllerAnimated(bool animated, Completion completion) {
    // This is captured first because after dismissal presentedViewController no longer returns it.
    const auto closing = presentedViewController();
    UIViewController::dismissViewControllerAnimated(animated, std::move(completion));
    if (observer_ && closing && presentedViewController() != closing) {
        observer_(Change::dismissed, closing);
    }
}
