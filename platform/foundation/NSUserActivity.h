#pragma once

#include <string>
#include <utility>

#include "platform/foundation/NSObject.h"

// An activity the user started elsewhere and continues in this application; its type names the
// kind of activity.
class NSUserActivity : public NSObject {
  public:
    explicit NSUserActivity(std::string activityType) : activityType_(std::move(activityType)) {}

    const std::string& activityType() const { return activityType_; }

  private:
    const std::string activityType_;
};
