#include "platform/web_runtime/ScriptHost.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <new>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/eventkitui/EKEventEditViewController.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScene.h"
#include "platform/uikit/UISceneDelegate.h"
#include "platform/web_runtime/CallIdReader.h"
#include "platform/web_runtime/PlatformJson.h"
#include "platform/web_runtime/SurrogateEscapes.h"
#include "runtime_interface/WebHostController.h"

using boost::json::object;
using boost::json::value;

namespace {

// How often a watch for loads to end looks whether its host is going.
constexpr auto loadWatchStep = std::chrono::milliseconds(100);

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
            writer->write(object{{"editor", "dismissed"}});
        } else {
            writer->write(
                object{{"editor", "presented"},
                       {"event", editor->event() ? eventToJson(*editor->event()) : value()}});
        }
    });
}

ScriptHost::~ScriptHost() { endLoadWatch(); }

void ScriptHost::endLoadWatch() {
    std::lock_guard lock(loadWatchMutex_);
    loadWatchEnded_ = true;
}

bool ScriptHost::loadWatchEnded() {
    std::lock_guard lock(loadWatchMutex_);
    return loadWatchEnded_;
}

void ScriptHost::handleLine(LineBuffer text, std::shared_ptr<const void> inFlight) {
    Line line{{}, {}, std::move(inFlight)};
    try {
        boost::json::error_code error;
        line.parsed = ParsedLine::parse(text, error);
        // The parser refuses lone surrogate escapes; only a line it refused is looked at for
        // them, as the search would cost a pass over every line, documents too.
        if (error && text.view().find('\\') != std::string_view::npos) {
            replaceLoneSurrogateEscapes({text.data(), text.size()});
            error = {};
            line.parsed = ParsedLine::parse(text, error);
        }
        // What the parse left is no document: it goes before the line acts.
        text = {};
        if (error) {
            line.refusal = Refusal{"not a JSON line", std::nullopt};
        }
    } catch (const std::bad_alloc&) {
        line.refusal =
            Refusal{"not enough memory to read the line", CallIdReader::read(text.view())};
    }
    entries_.emplace_back(std::move(line));
    serveEntries();
}

void ScriptHost::endOfInput(std::function<void()> finished) {
    entries_.emplace_back(EndOfInput{[this, finished = std::move(finished)] {
        // A driver gets a line for every call, also for one that only the user could answer.
        const auto presenter = bridge_->viewController();
        const bool editorShown =
            std::dynamic_pointer_cast<EKEventEditViewController>(
                presenter ? presenter->presentedViewController() : nullptr) != nullptr;
        calls_->abandonWaiting(editorShown
                                   ? "the input ended while the call still waited for the editor"
                                   : "the input ended before the call was answered");
        // No line comes that a waiting call could let in, and the process may end once
        // `finished` returns: the watch must post nothing to a main queue that is going.
        endLoadWatch();
        finished();
    }});
    serveEntries();
}

void ScriptHost::letGoOfCallsWaitingForInput() {
    if (inputWaitCheck_ != InputWaitCheck::none) {
        inputWaitCheck_ = InputWaitCheck::again;
        return;
    }
    inputWaitCheck_ = InputWaitCheck::running;
    checkForCallsWaitingForInput();
}

void ScriptHost::checkForCallsWaitingForInput() {
    // Once the calls delivered so far have returned and what they queued for the main thread
    // has run, only a clipboard load or a later line can answer one of them.
    plugins_.waitForDeliveredCalls();
    DispatchQueue::main().async([this, delivered = calls_->waitingIds()] {
        if (!NSItemProvider::waitForAllLoadsToFinish(std::chrono::milliseconds(0))) {
            loadWatch_.async([this] {
                while (!NSItemProvider::waitForAllLoadsToFinish(loadWatchStep)) {
                    if (loadWatchEnded()) {
                        return;
                    }
                }
                // Under the lock: once the watch has ended, nothing more is posted for it.
                std::lock_guard lock(loadWatchMutex_);
                if (!loadWatchEnded_) {
                    DispatchQueue::main().async([this] { checkForCallsWaitingForInput(); });
                }
            });
            return;
        }
        calls_->letGoOfInFlight(delivered);
        const bool again = inputWaitCheck_ == InputWaitCheck::again;
        inputWaitCheck_ = InputWaitCheck::none;
        if (again) {
            letGoOfCallsWaitingForInput();
        }
    });
}

bool ScriptHost::waitsForEarlierCalls(const Entry& entry) {
    const auto* line = std::get_if<Line>(&entry);
    return line == nullptr || !(line->parsed.value().is_object() &&
                                line->parsed.value().get_object().contains("call"));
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
        if (auto* line = std::get_if<Line>(&entry)) {
            act(std::move(*line));
        } else {
            finish(std::get<EndOfInput>(entry));
        }
    }
}

void ScriptHost::act(Line line) {
    if (line.refusal) {
        const auto& [message, callIdJson] = *line.refusal;
        writeError(message, callIdJson ? &*callIdJson : nullptr);
        return;
    }
    const value& parsed = line.parsed.value();
    if (!parsed.is_object()) {
        writeError("a line must be a JSON object");
        return;
    }
    const object& fields = parsed.get_object();
    try {
        if (fields.contains("call")) {
            handleCall(fields, std::move(line.inFlight));
        } else if (fields.size() != 1) {
            throw LineError("a line other than a call holds exactly one field");
        } else if (const value* editor = fields.if_contains("editor")) {
            handleEditor(*editor);
        } else if (const value* pasteboard = fields.if_contains("pasteboard")) {
            handlePasteboard(*pasteboard, line.parsed.documents(), std::move(line.inFlight));
        } else if (const value* urls = fields.if_contains("openURL")) {
            handleOpenURL(*urls);
        } else if (const value* activity = fields.if_contains("continueActivity")) {
            handleContinueActivity(*activity);
        } else {
            throw LineError(
                "unknown line: expected \"call\", \"editor\", \"pasteboard\", \"openURL\" or "
                "\"continueActivity\"");
        }
    } catch (const LineError& error) {
        writeError(error.what());
    } catch (const std::bad_alloc&) {
        // Memory for an option's copy, say; an opened call is failed where it is opened.
        const value* id = fields.if_contains("call");
        const bool echoed = id != nullptr && (id->is_string() || id->is_int64() || id->is_uint64());
        const std::string idJson = echoed ? boost::json::serialize(*id) : std::string();
        writeError("not enough memory to act on the line", echoed ? &idJson : nullptr);
    }
}

void ScriptHost::handleCall(const object& line, std::shared_ptr<const void> inFlight) {
    const value& id = line.at("call");
    if (id.is_double()) {
        // A double may hold two different IDs as one; integers of 64 bits are held exactly.
        throw LineError("a number in \"call\" must be written as an integer of at most 64 bits");
    }
    if (!id.is_string() && !id.is_number()) {
        throw LineError("\"call\" must be a string or a number");
    }
    const std::string idJson = boost::json::serialize(id);
    const value* plugin = line.if_contains("plugin");
    const value* method = line.if_contains("method");
    if (plugin == nullptr || !plugin->is_string() || method == nullptr || !method->is_string()) {
        writeError("a call needs \"plugin\" and \"method\" as strings", &idJson);
        return;
    }
    std::map<std::string, std::string> options;
    if (const value* given = line.if_contains("options")) {
        if (!given->is_object()) {
            writeError("\"options\" must be an object", &idJson);
            return;
        }
        // Only texts reach the plugin; anything else is absent to its string getter.
        for (const auto& option : given->get_object()) {
            if (option.value().is_string()) {
                options.emplace(option.key(), option.value().get_string());
            }
        }
    }
    // The line stays in flight while its call waits, so calls whose answers come later (a
    // clipboard item's load) cannot pile up either.
    const auto call = calls_->open(idJson, std::move(options), std::move(inFlight));
    if (!call) {
        writeError("a call with this ID still waits for its answer", &idJson);
        return;
    }
    try {
        if (auto refused = plugins_.route(std::string(plugin->get_string()),
                                          std::string(method->get_string()), call)) {
            call->failUnanswered(std::move(*refused));
        }
    } catch (const std::bad_alloc&) {
        call->failUnanswered("not enough memory to act on the line");
    }
}

void ScriptHost::handleEditor(const value& action) {
    static const std::map<std::string, EKEventEditViewAction> actions = {
        {"cancelled", EKEventEditViewAction::cancelled},
        {"saved", EKEventEditViewAction::saved},
        {"deleted", EKEventEditViewAction::deleted}};
    const auto entry =
        action.is_string() ? actions.find(std::string(action.get_string())) : actions.end();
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

void ScriptHost::handlePasteboard(const value& description, const PasteboardDocuments& documents,
                                  std::shared_ptr<const void> inFlight) {
    // Kept by every item of the new clipboard and every load of one; takes the line that
    // replaces the clipboard.
    auto replacedBy = std::make_shared<std::shared_ptr<const void>>();
    auto contents = pasteboardContentsFromJson(description, documents, replacedBy);
    // Loads still under way on the items replaced here keep this line in flight until they let
    // them go, so a slow reader cannot make old clipboards' documents pile up. The new clipboard
    // keeps nothing in flight: only a later line could let it go.
    if (const auto replaced = itemsReplacedBy_.lock()) {
        *replaced = std::move(inFlight);
    }
    UIPasteboard::generalPasteboard()->setContents(std::move(contents));
    itemsReplacedBy_ = replacedBy;
}

void ScriptHost::handleOpenURL(const value& urls) {
    const auto scene = scene_.lock();
    const auto contexts = openURLContextsFromJson(urls);
    sceneDelegateOf(scene)->sceneOpenURLContexts(scene, contexts);
}

void ScriptHost::handleContinueActivity(const value& activityType) {
    if (!activityType.is_string()) {
        throw LineError("\"continueActivity\" must be a string");
    }
    const auto scene = scene_.lock();
    sceneDelegateOf(scene)->sceneContinueUserActivity(
        scene, std::make_shared<NSUserActivity>(std::string(activityType.get_string())));
}

void ScriptHost::finish(const EndOfInput& end) {
    // Everything before was delivered and settled; only clipboard loads may still be under way.
    // They cannot block on a file, so all of them end, each with its answer written whole.
    NSItemProvider::waitForAllLoadsToFinish();
    end.finished();
}

void ScriptHost::writeError(const std::string& message, const std::string* callIdJson) {
    if (callIdJson == nullptr) {
        writer_->write(object{{"error", message}});
        return;
    }
    writer_->writePieces(
        {{R"({"call":)"}, {*callIdJson}, {R"(,"error":)"}, {message, true}, {"}"}});
}
