/*
 * Turns each scene callback into an Event holding weak references and sends it through receive.
 * receive appends the event to the record and then hands it to the observer. One instance is
 * shared through shared(), and reset clears both the record and the observer.
 */
#include "runtime_interface/SceneEventForwarder.h"

#include <utility>

#include "platform/uikit/UIScene.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowSceneDelegate.h"

namespace {
SceneEventForwarder::WindowState windowStateOf(const UIScene& scene) {
    // A scene whose delegate is not a UIWindowSceneDelegate, or has no window, yields a default
    // WindowState: empty references, not key and not visible.
    const auto delegate = std::dynamic_pointer_cast<UIWindowSceneDelegate>(scene.delegate());
    const auto window = delegate ? delegate->window() : nullptr;
    if (!window) {
        return {};
    }
    return {window, window->rootViewController(), window->isKeyWindow(), !window->isHidden()};
}
}  // namespace

const std::shared_ptr<SceneEventForwarder>& SceneEventForwarder::shared() {
    // Created on the first call and kept for the program's life, so every caller gets the same
    // instance.
    static const auto forwarder = std::make_shared<SceneEventForwarder>();
    return forwarder;
}

void SceneEventForwarder::forwardConnection(
    const std::shared_ptr<UIScene>& scene, const std::shared_ptr<UISceneSession>& session,
    const std::shared_ptr<UISceneConnectionOptions>& options) {
    // A null scene is still recorded, with a default window state.
    receive({.kind = Event::Kind::connection,
             .scene = scene,
             .session = session,
             .options = options,
             .window = scene ? windowStateOf(*scene) : WindowState{}});
}

void SceneEventForwarder::forwardURLContexts(
    const std::shared_ptr<UIScene>& scene,
    const std::set<std::shared_ptr<UIOpenURLContext>>& contexts) {
    // The set is copied into weak references in the set's own order.
    receive({.kind = Event::Kind::urlContexts,
             .scene = scene,
             .contexts = {contexts.begin(), contexts.end()}});
}

void SceneEventForwarder::forwardUserActivity(const std::shared_ptr<UIScene>& scene,
                                              const std::shared_ptr<NSUserActivity>& userActivity) {
    receive({.kind = Event::Kind::userActivity, .scene = scene, .userActivity = userActivity});
}

void SceneEventForwarder::setObserver(Observer observer) { observer_ = std::move(observer); }

void SceneEventForwarder::reset() {
    events_.clear();
    observer_ = nullptr;
}

void SceneEventForwarder::receive(Event event) {
    // Recorded first, so an observer reading events() already finds this event there.
    events_.push_back(event);
    // The observer gets its own copy: it may forward further events, which grows the record.
    if (observer_) {
        observer_(event);
    }
}
