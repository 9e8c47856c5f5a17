#pragma once

#include <memory>

// Root of every platform and system class: objects are reference-counted through shared_ptr and
// can hand out references to themselves.
class NSObject : public std::enable_shared_from_this<NSObject> {
  public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

  protected:
    // A strong reference to `self` typed as the derived class; valid once the object is owned by
    // a shared_ptr.
    template <typename Self>
    std::shared_ptr<Self> sharedSelf(Self* self) {
        return std::shared_ptr<Self>(shared_from_this(), self);
    }
};
