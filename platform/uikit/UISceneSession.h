#pragma once

#include <string>
#include <utility>

#include "platform/foundation/NSObject.h"

// A scene's lasting identity; its role says what kind of scene it is.
class UISceneSession : public NSObject {
  public:
    // The role of the application's main interactive window.
    static constexpr const char* windowApplicationRole = "UIWindowSceneSessionRoleApplication";

    explicit UISceneSession(std::string role) : role_(std::move(role)) {}

    const std::string& role() const { return role_; }

  private:
    const std::string role_;
};
