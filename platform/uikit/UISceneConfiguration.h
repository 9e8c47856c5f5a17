#pragma once

#include <string>
#include <utility>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/RuntimeClass.h"

// How a connecting scene is set up: a name, the session role it is for, and the class the system
// creates the scene's delegate from.
class UISceneConfiguration : public NSObject {
  public:
    UISceneConfiguration(std::string name, std::string sessionRole)
        : name_(std::move(name)), role_(std::move(sessionRole)) {}

    const std::string& name() const { return name_; }
    const std::string& role() const { return role_; }

    // Null until set.
    const RuntimeClass* delegateClass() const { return delegateClass_; }
    void setDelegateClass(const RuntimeClass& cls) { delegateClass_ = &cls; }

  private:
    const std::string name_;
    const std::string role_;
    const RuntimeClass* delegateClass_ = nullptr;  // class objects live as long as the program
};
