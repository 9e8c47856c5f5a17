#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIResponder.h"

// A view controller with modal presentation. It records every presentation and dismissal request
// it receives, so tests and the host can see what the system's code asked for.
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

    const std::vector<PresentationRequest>& presentationRequests() const {
        return presentationRequests_;
    }
    // The animated flag of each dismissal request this controller received.
    const std::vector<bool>& dismissalRequests() const { return dismissalRequests_; }

  private:
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool modalInPresentation_ = false;
    std::vector<PresentationRequest> presentationRequests_;
    std::vector<bool> dismissalRequests_;
};
