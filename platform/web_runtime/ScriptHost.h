#pragma once

#include <boost/json/value.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/web_runtime/LineBuffer.h"
#include "platform/web_runtime/LineWriter.h"
#include "platform/web_runtime/ParsedLine.h"
#include "platform/web_runtime/PluginHost.h"
#include "platform/web_runtime/ScriptCalls.h"

class UIScene;

// Stands in for the web application and its user: reads one JSON object per line, each a script
// call or something the user or the platform does, and writes what comes back as JSON lines.
class ScriptHost {
  public:
    // `scene` is the window scene that shows the web application through the bridge's view
    // controller.
    ScriptHost(std::shared_ptr<WebBridge> bridge, const std::vector<std::string>& pluginClassNames,
               std::shared_ptr<LineWriter> writer, std::weak_ptr<UIScene> scene = {});
    ~ScriptHost();

    // Main thread. Acts on one input line; anything it cannot act on is answered with an error
    // line. Lines take effect in the order they came: a line that is no call waits until the
    // calls before it have been delivered and what they queued for the main thread has run.
    // `inFlight` is held until the line has taken effect, for a call until it has been answered
    // or `letGoOfCallsWaitingForInput` finds that only a later line can answer it.
    void handleLine(LineBuffer text, std::shared_ptr<const void> inFlight = {});

    // Main thread. Once the lines before it have taken effect, lets the calls run their course,
    // waiting for every clipboard load still under way and its answer, answers each call still
    // waiting with an error line, then calls `finished`.
    void endOfInput(std::function<void()> finished);

    // Main thread, when the reader waits for room. Once nothing under way could answer them (the
    // calls delivered so far have returned, what they queued for the main thread has run and no
    // clipboard load is under way), the calls still waiting let go of their lines' in-flight
    // marks: only a later line can answer them, and it must not be held back by them.
    void letGoOfCallsWaitingForInput();

    // Returns once every call handed to a plugin so far has reached its plugin method and that
    // method has returned.
    void waitForDeliveredCalls() { plugins_.waitForDeliveredCalls(); }

  private:
    struct EndOfInput {
        std::function<void()> finished;
    };
    // Why a line cannot act, and its call's ID when that could be read.
    struct Refusal {
        std::string message;
        std::optional<std::string> callIdJson;
    };
    // A line as parsed; one that cannot be is kept, to be answered in turn.
    struct Line {
        ParsedLine parsed;
        std::optional<Refusal> refusal;
        std::shared_ptr<const void> inFlight;
    };
    enum class InputWaitCheck { none, running, again };
    using Entry = std::variant<Line, EndOfInput>;

    void checkForCallsWaitingForInput();
    void endLoadWatch();
    bool loadWatchEnded();
    void serveEntries();
    // Whether the line needs what earlier calls queued for the main thread to have run.
    static bool waitsForEarlierCalls(const Entry& entry);
    void act(Line line);
    void finish(const EndOfInput& end);
    void handleCall(const boost::json::object& line, std::shared_ptr<const void> inFlight);
    void handleEditor(const boost::json::value& action);
    void handlePasteboard(const boost::json::value& description,
                          const PasteboardDocuments& documents,
                          std::shared_ptr<const void> inFlight);
    void handleOpenURL(const boost::json::value& urls);
    void handleContinueActivity(const boost::json::value& activityType);
    void writeError(const std::string& message, const std::string* callIdJson = nullptr);

    const std::shared_ptr<WebBridge> bridge_;
    const std::shared_ptr<LineWriter> writer_;
    const std::shared_ptr<ScriptCalls> calls_;
    const std::weak_ptr<UIScene> scene_;
    std::deque<Entry> entries_;
    // What the current clipboard's items keep; empty once none of them lives.
    std::weak_ptr<std::shared_ptr<const void>> itemsReplacedBy_;
    bool settling_ = false;  // a settle step is queued behind what the calls queued
    bool settled_ = false;   // the front entry may act now
    PluginHost plugins_;
    InputWaitCheck inputWaitCheck_ = InputWaitCheck::none;
    std::mutex loadWatchMutex_;
    bool loadWatchEnded_ = false;
    DispatchQueue loadWatch_{"load watch"};  // last: it goes first, while what it uses is there
};
