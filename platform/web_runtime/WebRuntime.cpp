/*
 * Reports each forwarded scene event as an output line. On the first connection it gives the
 * bridge the key window's root controller, creates the script host and starts a reader that feeds
 * it input lines. The end of input and read failures go through finish, which lets the host wind
 * down before the reader is dropped and the run loop's input source is removed. A write failure
 * can arrive on any thread and becomes a stop of the reader on the main queue.
 */
#include "platform/web_runtime/WebRuntime.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime_interface/WebHostController.h"

using boost::json::object;
using boost::json::value;

WebRuntime::WebRuntime(int inputFd, std::ostream& out, std::vector<std::string> pluginClassNames)
    : inputFd_(inputFd),
      pluginClassNames_(std::move(pluginClassNames)),
      writer_(std::make_shared<LineWriter>(out, [this] { outputFailed(); })) {}

void WebRuntime::sceneEventForwarded(const SceneEventForwarder::Event& event) {
    using Kind = SceneEventForwarder::Event::Kind;
    switch (event.kind) {
        case Kind::connection: {
            const auto session = event.session.lock();
            writer_->write(object{{"forwarded", "connection"},
                                  {"role", session ? value(session->role()) : value(nullptr)}});
            // Only the first connection starts the host, whatever kind of scene it brings. The
            // event's line is written before the host starts.
            if (!scriptHost_) {
                start(event.scene.lock());
            }
            break;
        }
        case Kind::urlContexts: {
            boost::json::array urls;
            for (const auto& weakContext : event.contexts) {
                const auto context = weakContext.lock();
                // There is one entry per context, in order. A context that is gone or has no URL
                // becomes null.
                urls.emplace_back(context && context->url()
                                      ? value(context->url()->absoluteString())
                                      : value(nullptr));
            }
            writer_->write(object{{"forwarded", "openURL"}, {"urls", std::move(urls)}});
            break;
        }
        case Kind::userActivity: {
            const auto activity = event.userActivity.lock();
            writer_->write(
                object{{"forwarded", "continueActivity"},
                       {"type", activity ? value(activity->activityType()) : value(nullptr)}});
            break;
        }
    }
}

void WebRuntime::start(const std::shared_ptr<UIScene>& scene) {
    const auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
    const auto window = windowScene ? windowScene->keyWindow() : nullptr;
    // The view controller is set before the host is created. A scene that is no window scene, has
    // no key window, or has a root controller of another type leaves the bridge with none.
    bridge_->setViewController(
        window ? std::dynamic_pointer_cast<WebHostController>(window->rootViewController())
               : nullptr);
    scriptHost_.emplace(bridge_, pluginClassNames_, writer_, scene);
    // Keeps the run loop going until the last line has been acted on.
    RunLoop::main().addInputSource();
    // The reader is created last, so its line callback always finds the host in place.
    reader_.emplace(
        inputFd_,
        [this](LineBuffer line, LineReader::InFlight inFlight) {
            scriptHost_->handleLine(std::move(line), std::move(inFlight));
        },
        [this](const std::optional<std::string>& failure) { finish(failure); },
        [this] { scriptHost_->letGoOfCallsWaitingForInput(); });
}

void WebRuntime::finish(const std::optional<std::string>& readFailure) {
    if (readFailure) {
        std::fprintf(stderr, "cannot read the input lines: %s\n", readFailure->c_str());
        RunLoop::main().markRunFailed();
    }
    // Even after a read failure the host is told that input ended. The reader is released and the
    // input source added in start is removed only when the host calls back.
    scriptHost_->endOfInput([this] {
        // Joined here, while the main queue it posted to is certainly still there.
        reader_.reset();
        RunLoop::main().removeInputSource();
    });
}

void WebRuntime::outputFailed() {
    // Any thread; the reader is the main thread's to touch. What is left to answer goes nowhere,
    // so reading stops and the run ends as it does at the end of input.
    std::fprintf(stderr, "cannot write the output lines: %s\n", std::strerror(errno));
    RunLoop::main().markRunFailed();
    // The reader is checked because finish may already have reset it by the time this runs.
    DispatchQueue::main().async([this] {
        if (reader_) {
            reader_->stop();
        }
    });
}
