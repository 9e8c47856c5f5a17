#pragma once

#include <memory>
#include <set>
#include <utility>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIOpenURLContext.h"

// What the system hands a scene as it connects, such as the URLs that caused the connection.
class UISceneConnectionOptions : public NSObject {
  public:
    explicit UISceneConnectionOptions(std::set<std::shared_ptr<UIOpenURLContext>> urlContexts = {})
        : urlContexts_(std::move(urlContexts)) {}

    const std::set<std::shared_ptr<UIOpenURLContext>>& urlContexts() const { return urlContexts_; }

  private:
    const std::set<std::shared_ptr<UIOpenURLContext>> urlContexts_;
};
