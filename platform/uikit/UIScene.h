/*
 * A scene's session is fixed at construction and never replaced, while its delegate can be set at
 * any time; the scene holds that delegate strongly, so the delegate lives as long as the scene
 * keeps it.
 */
#pragma once

#include <memory>
#include <utility>

#include "platform/foundation/NSObject.h"

class UISceneDelegate;
class UISceneSession;

// One instance of the application's interface. The scene owns its delegate.
class UIScene : public NSObject {
  public:
    explicit UIScene(std::shared_ptr<UISceneSession> session) : session_(std::move(session)) {}

    const std::shared_ptr<UISceneSession>& session() const { return session_; }

    const std::shared_ptr<UISceneDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UISceneDelegate> delegate) { delegate_ = std::move(delegate); }

  private:
    const std::shared_ptr<UISceneSession> session_;
    std::shared_ptr<UISceneDelegate> delegate_;
};
