#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/UIViewController.h"

// The runtime's root view controller, which shows the web application. The runtime learns
// through its observer which controllers come to be shown over the web application, and when
// they close.
class WebHostController : public UIViewController {
  public:
    enum class Change { presented, dismissed };
    using Observer = std::function<void(Change, const std::shared_ptr<UIViewController>&)>;

    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               Completion completion) override;
    void dismissViewControllerAnimated(bool animated, Completion completion) override;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    Observer observer_;
};
