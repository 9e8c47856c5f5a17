#include "platform/web_runtime/WebRuntime.h"

#include "platform/foundation/NSUserActivity.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/UIOpenURLContext.h"
#include "platform/uikit/UISceneSession.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime_interface/WebHostController.h"

using nlohmann::json;

WebRuntime::WebRuntime(std::istream& in, std::ostream& out,
                       std::vector<std::string> pluginClassNames)
    : in_(in),
      pluginClassNames_(std::move(pluginClassNames)),
      writer_(std::make_shared<LineWriter>(out)) {}

void WebRuntime::sceneEventForwarded(const SceneEventForwarder::Event& event) {
    using Kind = SceneEventForwarder::Event::Kind;
    switch (event.kind) {
        case Kind::connection: {
            const auto session = event.session.lock();
            writer_->write({{"forwarded", "connection"},
                            {"role", session ? json(session->role()) : json(nullptr)}});
            if (!scriptHost_) {
                start(event.scene.lock());
            }
            break;
        }
        case Kind::urlContexts: {
            json urls = json::array();
            for (const auto& weakContext : event.contexts) {
                const auto context = weakContext.lock();
                urls.push_back(context && context->url() ? json(context->url()->absoluteString())
                                                         : json(nullptr));
            }
            writer_->write({{"forwarded", "openURL"}, {"urls", urls}});
            break;
        }
        case Kind::userActivity: {
            const auto activity = event.userActivity.lock();
            writer_->write({{"forwarded", "continueActivity"},
                            {"type", activity ? json(activity->activityType()) : json(nullptr)}});
            break;
        }
    }
}

void WebRuntime::start(const std::shared_ptr<UIScene>& scene) {
    const auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene);
    const auto window = windowScene ? windowScene->keyWindow() : nullptr;
    bridge_->setViewController(
        window ? std::dynamic_pointer_cast<WebHostController>(window->rootViewController())
               : nullptr);
    scriptHost_.emplace(bridge_, pluginClassNames_, writer_, scene);
    // Keeps the run loop going until the last line has been acted on.
    RunLoop::main().addInputSource();
    reader_.emplace(
        in_, [this](std::string line) { scriptHost_->handleLine(std::move(line)); },
        [this] { finish(); });
}

void WebRuntime::finish() {
    scriptHost_->endOfInput([this] {
        // Joined here, while the main queue it posted to is certainly still there.
        reader_.reset();
        RunLoop::main().removeInputSource();
    });
}
