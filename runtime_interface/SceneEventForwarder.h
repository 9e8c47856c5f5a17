#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/foundation/NSObject.h"

class NSUserActivity;
class UIOpenURLContext;
class UIScene;
class UISceneConnectionOptions;
class UISceneSession;
class UIViewController;
class UIWindow;

// The runtime's one receiver of scene events. It records each event it receives, with the state
// of the scene delegate's window for a connection, and reports each to an observer as it
// arrives. Main thread only.
class SceneEventForwarder : public NSObject {
  public:
    // The scene delegate's window as it was when a connection arrived.
    struct WindowState {
        std::weak_ptr<UIWindow> window;
        std::weak_ptr<UIViewController> rootViewController;
        bool key = false;
        bool visible = false;
    };

    // The record keeps nothing alive: the objects belong to the scene and its delegate.
    struct Event {
        enum class Kind { connection, urlContexts, userActivity };
        Kind kind;
        std::weak_ptr<UIScene> scene;
        std::weak_ptr<UISceneSession> session = {};                  // connection
        std::weak_ptr<UISceneConnectionOptions> options = {};        // connection
        WindowState window = {};                                     // connection
        std::vector<std::weak_ptr<UIOpenURLContext>> contexts = {};  // urlContexts
        std::weak_ptr<NSUserActivity> userActivity = {};             // userActivity
    };
    using Observer = std::function<void(const Event&)>;

    static const std::shared_ptr<SceneEventForwarder>& shared();

    void forwardConnection(const std::shared_ptr<UIScene>& scene,
                           const std::shared_ptr<UISceneSession>& session,
                           const std::shared_ptr<UISceneConnectionOptions>& options);
    void forwardURLContexts(const std::shared_ptr<UIScene>& scene,
                            const std::set<std::shared_ptr<UIOpenURLContext>>& contexts);
    void forwardUserActivity(const std::shared_ptr<UIScene>& scene,
                             const std::shared_ptr<NSUserActivity>& userActivity);

    const std::vector<Event>& events() const { return events_; }
    // Called with each event once it is recorded; replaces the observer set before.
    void setObserver(Observer observer);
    // Forgets the events and the observer.
    void reset();

  private:
    void receive(Event event);

    std::vector<Event> events_;
    Observer observer_;
};
