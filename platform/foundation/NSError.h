/*
 * Holds a failure's description text, set once at construction and never changed afterwards.
 */
#pragma once

#include <string>
#include <utility>

#include "platform/foundation/NSObject.h"

// Why an operation failed, as text.
class NSError : public NSObject {
  public:
    explicit NSError(std::string localizedDescription)
        : localizedDescription_(std::move(localizedDescription)) {}

    const std::string& localizedDescription() const { return localizedDescription_; }

  private:
    const std::string localizedDescription_;
};
