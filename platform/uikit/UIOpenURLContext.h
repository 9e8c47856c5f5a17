#pragma once

#include <memory>
#include <utility>

#include "platform/foundation/NSObject.h"

class URL;

// One URL the system asks a scene to open.
class UIOpenURLContext : public NSObject {
  public:
    explicit UIOpenURLContext(std::shared_ptr<const URL> url) : url_(std::move(url)) {}

    const std::shared_ptr<const URL>& url() const { return url_; }

  private:
    const std::shared_ptr<const URL> url_;
};
