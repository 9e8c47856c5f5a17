#include "platform/web_runtime/ScriptHost.h"

#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/eventkitui/EKEventEditViewController.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneDelegate.h"
#include "platform/web_runtime/PlatformJson.h"
#include "runtime_interface/WebHostController.h"

using nlohmann::json;

namespace {

constexpr auto loadsAtEndOfInput = std::chrono::seconds(5);

std::shared_ptr<UISceneDelegate> sceneDelegateOf(const std::shared_ptr<UIScene>& scene) {
    if (!scene || !scene->delegate()) {
        throw LineError("no scene is connected");
    }
    return scene->delegate();
}

}  // namespace

ScriptHost::ScriptHost(std::shared_ptr<WebBridge> bridge,
                       const std::vector<std::string>& pluginClassNames,
                       std::shared_ptr<LineWriter> writer, std::weak_ptr<UIScene> scene)
    : bridge_(bridge),
      writer_(std::move(writer)),
      calls_(std::make_shared<ScriptCalls>(writer_)),
      scene_(std::move(scene)),
      plugins_(std::move(bridge), pluginClassNames) {
    const auto host = std::dynamic_pointer_cast<WebHostController>(bridge_->viewController());
    if (!host) {
        return;
    }
    host->setObserver([writer = writer_](WebHostController::Change change,
                                         const std::shared_ptr<UIViewController>& controller) {
        const auto editor = std::dynamic_pointer_cast<EKEventEditViewController>(controller);
        if (!editor) {
            return;
        }
        if (change == WebHostController::Change::dismissed) {
            writer->write({{"editor", "dismissed"}});
        } else if (editor->event()) {
            writer->write({{"editor", "presented"}, {"event", eventToJson(*editor->event())}});
        } else {
            writer->write({{"editor", "presented"}, {"event", nullptr}});
        }
    });
}

void ScriptHost::handleLine(std::string text) {
    entries_.emplace_back(json::parse(text, nullptr, false));
    serveEntries();
}

void ScriptHost::endOfInput(std::function<void()> finished) {
    entries_.emplace_back(EndOfInput{std::move(finished)});
    serveEntries();
}

bool ScriptHost::waitsForEarlierCalls(const Entry& entry) {
    const auto* line = std::get_if<json>(&entry);
    return line == nullptr || !(line->is_object() && line->contains("call"));
}

void ScriptHost::serveEntries() {
    while (!entries_.empty() && !settling_) {
        if (waitsForEarlierCalls(entries_.front()) && !settled_) {
            // The calls' main-thread work is queued once they are delivered; a step queued
            // after it lets the waiting line act.
            plugins_.waitForDeliveredCalls();
            settling_ = true;
            DispatchQueue::main().async([this] {
                settling_ = false;
                settled_ = true;
                serveEntries();
            });
            return;
        }
        settled_ = false;
        Entry entry = std::move(entries_.front());
        entries_.pop_front();
        if (const auto* line = std::get_if<json>(&entry)) {
            act(*line);
        } else {
            finish(std::get<EndOfInput>(entry));
        }
    }
}

void ScriptHost::act(const json& line) {
    if (line.is_discarded()) {
        writeError("not a JSON line");
        return;
    }
    if (!line.is_object()) {
        writeError("a line must be a JSON object");
        return;
    }
    try {
        if (line.contains("call")) {
            handleCall(line);
        } else if (line.size() != 1) {
            throw LineError("a line other than a call holds exactly one field");
        } else if (line.contains("editor")) {
            handleEditor(line["editor"]);
        } else if (line.contains("pasteboard")) {
            handlePasteboard(line["pasteboard"]);
        } else if (line.contains("openURL")) {
            handleOpenURL(line["openURL"]);
        } else if (line.contains("continueActivity")) {
            handleContinueActivity(line["continueActivity"]);
        } else {
            throw LineError(
                "unknown line: expected \"call\", \"editor\", \"pasteboard\", \"openURL\" or "
                "\"continueActivity\"");
        }
    } catch (const LineError& error) {
        writeError(error.what());
    }
}

void ScriptHost::handleCall(const json& line) {
    const json& id = line.at("call");
    if (!id.is_string() && !id.is_number()) {
        throw LineError("\"call\" must be a string or a number");
    }
    const auto plugin = line.find("plugin");
    const auto method = line.find("method");
    if (plugin == line.end() || !plugin->is_string() || method == line.end() ||
        !method->is_string()) {
        writeError("a call needs \"plugin\" and \"method\" as strings", &id);
        return;
    }
    std::map<std::string, std::string> options;
    if (const auto given = line.find("options"); given != line.end()) {
        if (!given->is_object()) {
            writeError("\"options\" must be an object", &id);
            return;
        }
        // Only texts reach the plugin; anything else is absent to its string getter.
        for (const auto& [key, value] : given->items()) {
            if (value.is_string()) {
                options.emplace(key, value.get<std::string>());
            }
        }
    }
    auto call = calls_->open(id, std::move(options));
    if (!call) {
        writeError("a call with this ID still waits for its answer", &id);
        return;
    }
    if (auto refused = plugins_.route(plugin->get<std::string>(), method->get<std::string>(),
                                      std::move(call))) {
        calls_->discard(id);
        writeError(*refused, &id);
    }
}

void ScriptHost::handleEditor(const json& action) {
    static const std::map<std::string, EKEventEditViewAction> actions = {
        {"cancelled", EKEventEditViewAction::cancelled},
        {"saved", EKEventEditViewAction::saved},
        {"deleted", EKEventEditViewAction::deleted}};
    const auto entry = action.is_string() ? actions.find(action.get<std::string>()) : actions.end();
    if (entry == actions.end()) {
        throw LineError("\"editor\" must be \"saved\", \"cancelled\" or \"deleted\"");
    }
    const auto presenter = bridge_->viewController();
    const auto editor = std::dynamic_pointer_cast<EKEventEditViewController>(
        presenter ? presenter->presentedViewController() : nullptr);
    if (!editor) {
        throw LineError("no event editor is shown");
    }
    editor->completeWithAction(entry->second);
}

void ScriptHost::handlePasteboard(const json& description) {
    UIPasteboard::generalPasteboard()->setContents(pasteboardContentsFromJson(description));
}

void ScriptHost::handleOpenURL(const json& urls) {
    const auto scene = scene_.lock();
    const auto contexts = openURLContextsFromJson(urls);
    sceneDelegateOf(scene)->sceneOpenURLContexts(scene, contexts);
}

void ScriptHost::handleContinueActivity(const json& activityType) {
    if (!activityType.is_string()) {
        throw LineError("\"continueActivity\" must be a string");
    }
    const auto scene = scene_.lock();
    sceneDelegateOf(scene)->sceneContinueUserActivity(
        scene, std::make_shared<NSUserActivity>(activityType.get<std::string>()));
}

void ScriptHost::finish(const EndOfInput& end) {
    // Everything before was delivered and settled; only clipboard loads may still be under way.
    NSItemProvider::waitForAllLoadsToFinish(loadsAtEndOfInput);
    end.finished();
}

void ScriptHost::writeError(const std::string& message, const json* callId) {
    json line = {{"error", message}};
    if (callId != nullptr) {
        line["call"] = *callId;
    }
    writer_->write(line);
}
