#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/uikit/UIResponder.h"

// A view controller with modal presentation. It counts the presentation and dismissal requests it
// receives and keeps the latest of each, so tests and the host can see what the system's code
// asked for; only the latest, so a long-running program keeps no record per editor it showed.
class UIViewController : public UIResponder {
  public:
    using Completion = std::function<void()>;

    struct PresentationRequest {
        std::weak_ptr<UIViewController> controller;  // the record keeps nothing alive
        bool animated;
        bool shown;  // false when this controller already presented another one
    };

    // Main thread. Shows `controller` modally over this one unless this one already presents a
    // controller, in which case the request is refused, as the platform does.
    virtual void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                                       Completion completion);

    // Main thread. Sent to a presenter, it closes the controller it presents; sent to a presented
    // controller, it passes the request on to its presenter.
    virtual void dismissViewControllerAnimated(bool animated, Completion completion);

    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;

    bool modalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }

    std::size_t presentationRequestCount() const { return presentationRequestCount_; }
    // Nothing before the first request.
    const std::optional<PresentationRequest>& lastPresentationRequest() const {
        return lastPresentationRequest_;
    }
    std::size_t dismissalRequestCount() const { return dismissalRequestCount_; }
    // The animated flag of the latest dismissal request; nothing before the first.
    std::optional<bool> lastDismissalAnimated() const { return lastDismissalAnimated_; }

  private:
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool modalInPresentation_ = false;
    std::size_t presentationRequestCount_ = 0;
    std::optional<PresentationRequest> lastPresentationRequest_;
    std::size_t dismissalRequestCount_ = 0;
    std::optional<bool> lastDismissalAnimated_;
};
