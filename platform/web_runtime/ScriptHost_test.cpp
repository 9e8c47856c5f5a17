/*
 * Tests ScriptHost by feeding it JSON lines for a single test plugin and reading back the JSON
 * lines it writes into a string stream. EchoPlugin is registered through defineClass under the
 * same identifier the fixture hands the host, and each of its methods answers in one fixed way: at
 * once, never, twice, by throwing, or from a load thread. The fixture's exchange sends lines, lets
 * waiting lines act, waits for delivered calls, then parses and clears the output. Tests watch
 * when the host lets go of a line by passing in-flight marks whose deleters set a flag.
 */
#include "platform/web_runtime/ScriptHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <future>
#include <sstream>
#include <stdexcept>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "platform/foundation/NSItemProvider.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/uikit/UIPasteboard.h"
#include "runtime_interface/PluginDescription.h"

namespace {

using boost::json::value;

// A plugin that answers the way a test asks it to.
class EchoPlugin : public NativePlugin, public PluginDescription {
  public:
    // An absent ID or name reaches NativePlugin as an empty string; the parameter types match the
    // initialiser declared in echoClass.
    EchoPlugin(std::shared_ptr<WebBridge> bridge, std::optional<std::string> pluginId,
               std::optional<std::string> pluginName)
        : NativePlugin(std::move(bridge), pluginId.value_or(""), pluginName.value_or("")) {}

    const std::string& identifier() const override { return identifier_; }
    // The name a call line's "plugin" field must match exactly; other names, such as "Nope", are
    // answered as unknown plugins.
    const std::string& jsName() const override { return jsName_; }
    // Only the methods listed here can be called; a call naming any other method, even "Echo",
    // gets an error line.
    const std::vector<std::shared_ptr<PluginMethodSpec>>& pluginMethods() const override {
        return methods_;
    }

    // Reports which thread it ran on, and adds "text" only when getString yields one, so the tests
    // can see both how the call was delivered and which options reached the plugin.
    void echo(std::shared_ptr<BridgeCall> call) {
        ResultObject result{{"onMainThread", isMainThread() ? "yes" : "no"}};
        if (auto text = call->getString("text")) {
            result.emplace("text", *text);
        }
        call->resolve(result);
    }
    // The message comes back under "reject" in place of "resolve".
    void refuse(std::shared_ptr<BridgeCall> call) { call->reject("Nein."); }
    // The second resolve is not written as an answer; the host reports it as an error line under
    // the same ID.
    void twice(std::shared_ptr<BridgeCall> call) {
        call->resolve({});
        call->resolve({});
    }
    // Holds the call unanswered, so its ID stays taken until the test resolves keptCall.
    void keep(std::shared_ptr<BridgeCall> call) { keptCall = std::move(call); }
    // The host catches this and writes an error line that carries the exception's message.
    void fail(std::shared_ptr<BridgeCall>) { throw std::runtime_error("kaputt"); }
    // A thrown value that is no std::exception is reported as an unknown failure.
    void failOddly(std::shared_ptr<BridgeCall>) { throw 42; }
    // The last reference to the call goes away unanswered, and the host writes an error line for
    // it.
    void drop(std::shared_ptr<BridgeCall>) {}
    // Answered on a load thread once the test lets the load go.
    void load(std::shared_ptr<BridgeCall> call) {
        // The provider's delivery blocks until the test fulfils loadMayEnd, so a load stays under
        // way for as long as the test needs; its completion then resolves the call.
        const auto provider = std::make_shared<NSItemProvider>(
            std::vector<std::string>{"test.type"}, std::nullopt, [] {
                loadMayEnd.wait();
                return NSItemProvider::Delivery{};
            });
        provider->loadDataRepresentationForTypeIdentifier(
            "test.type",
            [call](std::optional<Data>, std::shared_ptr<NSError>) { call->resolve({}); });
    }
    // The answer is already written, so the throw after it adds no line.
    void answerThenFail(std::shared_ptr<BridgeCall> call) {
        call->resolve({});
        throw std::runtime_error("kaputt");
    }

    // Read on the main thread once the call has been delivered.
    static inline std::shared_ptr<BridgeCall> keptCall;
    // A test must set this before it sends a "load" call, because the delivery waits on it.
    static inline std::shared_future<void> loadMayEnd;

  private:
    // Must match both the class name given to defineClass and the name in the host's plugin list.
    const std::string identifier_ = "TestEchoPlugin";
    const std::string jsName_ = "Echo";
    const std::vector<std::shared_ptr<PluginMethodSpec>> methods_ = {
        std::make_shared<PluginMethodSpec>("echo", "promise"),
        std::make_shared<PluginMethodSpec>("refuse", "promise"),
        std::make_shared<PluginMethodSpec>("twice", "promise"),
        std::make_shared<PluginMethodSpec>("keep", "promise"),
        std::make_shared<PluginMethodSpec>("fail", "promise"),
        std::make_shared<PluginMethodSpec>("answerThenFail", "promise"),
        std::make_shared<PluginMethodSpec>("failOddly", "promise"),
        std::make_shared<PluginMethodSpec>("drop", "promise"),
        std::make_shared<PluginMethodSpec>("load", "promise")};
};

// Registers the class during static initialisation; each selector takes the call as its one
// argument, which is why every name ends in a colon.
const auto echoClass = defineClass<EchoPlugin>("TestEchoPlugin")
                           .initialiser<std::shared_ptr<WebBridge>, std::optional<std::string>,
                                        std::optional<std::string>>()
                           .method("echo:", &EchoPlugin::echo)
                           .method("refuse:", &EchoPlugin::refuse)
                           .method("twice:", &EchoPlugin::twice)
                           .method("keep:", &EchoPlugin::keep)
                           .method("fail:", &EchoPlugin::fail)
                           .method("answerThenFail:", &EchoPlugin::answerThenFail)
                           .method("failOddly:", &EchoPlugin::failOddly)
                           .method("drop:", &EchoPlugin::drop)
                           .method("load:", &EchoPlugin::load);

class ScriptHostTest : public ::testing::Test {
  protected:
    // Sends the lines and gives every line written once the calls have been delivered.
    std::vector<value> exchange(const std::vector<std::string>& lines) {
        // handleLine only queues a line that waits behind earlier calls; nothing is read back yet.
        for (const auto& line : lines) {
            host_.handleLine(LineBuffer(line));
        }
        DispatchQueue::main().runUntilIdle();  // lines that wait for earlier calls
        // Once the plugin methods have returned, every answer they gave synchronously has been
        // written.
        host_.waitForDeliveredCalls();
        std::vector<value> written;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) {
            written.push_back(boost::json::parse(line));
        }
        // Clearing the stream means the next exchange returns only the lines written after this
        // one.
        out_.str("");
        return written;
    }

    std::ostringstream out_;
    std::shared_ptr<WebBridge> bridge_ = std::make_shared<WebBridge>();
    // Declared after out_ and bridge_, so both exist when the host is built, and the host is
    // destroyed first.
    ScriptHost host_{bridge_, {"TestEchoPlugin"}, std::make_shared<LineWriter>(out_)};
};

// Number and string IDs both come back as sent, and the answers follow the order of the lines.
TEST_F(ScriptHostTest, AnswersACallOffTheMainThreadUnderTheIdItCameWith) {
    const auto written = exchange({
        R"({"call": 7, "plugin": "Echo", "method": "echo", "options": {"text": "Grüß Gott"}})",
        R"({"call": "b", "plugin": "Echo", "method": "echo"})",
        R"({"call": 8, "plugin": "Echo", "method": "refuse", "options": {}})",
    });
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0],
              boost::json::parse(
                  R"({"call": 7, "resolve": {"onMainThread": "no", "text": "Grüß Gott"}})"));
    EXPECT_EQ(written[1],
              boost::json::parse(R"({"call": "b", "resolve": {"onMainThread": "no"}})"));
    EXPECT_EQ(written[2], boost::json::parse(R"({"call": 8, "reject": "Nein."})"));
}

TEST_F(ScriptHostTest, OnlyTextsInTheOptionsReachThePlugin) {
    // Each value is valid JSON but not a string, so getString yields nothing and "text" stays out
    // of the answer.
    for (const char* value : {"12", "true", "null", R"(["a"])", R"({"a": "b"})"}) {
        SCOPED_TRACE(value);
        const auto written = exchange(
            {std::string(
                 R"({"call": 1, "plugin": "Echo", "method": "echo", "options": {"text": )") +
             value + "}}"});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_FALSE(written[0].at("resolve").as_object().contains("text"));
    }
}

TEST_F(ScriptHostTest, LinesItCannotActOnAreAnsweredWithAnErrorAndServingGoesOn) {
    struct Case {
        const char* what;
        std::string line;
        std::optional<value> callId;
    };
    // Only lines whose ID is a string or a number get it echoed; lines that fail before the ID can
    // be read, or whose ID is of another kind, are answered without one.
    const std::vector<Case> cases = {
        {"not JSON", "{call: 1", std::nullopt},
        {"empty line", "", std::nullopt},
        {"not an object", R"([1, 2])", std::nullopt},
        {"unknown kind", R"({"hello": 1})", std::nullopt},
        {"ID neither string nor number", R"({"call": [1], "plugin": "Echo", "method": "echo"})",
         std::nullopt},
        {"unknown plugin", R"({"call": 2, "plugin": "Nope", "method": "echo"})", value(2)},
        {"unknown method", R"({"call": "m", "plugin": "Echo", "method": "nope"})", value("m")},
        {"method names are exact", R"({"call": 3, "plugin": "Echo", "method": "Echo"})", value(3)},
        {"plugin not a string", R"({"call": 4, "plugin": 1, "method": "echo"})", value(4)},
        {"method missing", R"({"call": 5, "plugin": "Echo"})", value(5)},
        {"options not an object",
         R"({"call": 6, "plugin": "Echo", "method": "echo", "options": []})", value(6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto written = exchange({c.line});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(written[0].at("error").is_string());
        EXPECT_EQ(written[0].as_object().contains("call"), c.callId.has_value());
        if (c.callId) {
            EXPECT_EQ(written[0].at("call"), *c.callId);
        }
    }
    // A refused ID is free again.
    const auto written = exchange({R"({"call": 2, "plugin": "Echo", "method": "echo"})"});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].as_object().contains("resolve"));
}

TEST_F(ScriptHostTest, AnIdIsTakenUntilItsCallIsAnswered) {
    // The keep call holds ID 1, so the second line is refused, while the text ID "1" counts as a
    // different ID and is served.
    auto written = exchange({
        R"({"call": 1, "plugin": "Echo", "method": "keep"})",
        R"({"call": 1, "plugin": "Echo", "method": "echo"})",
        R"({"call": "1", "plugin": "Echo", "method": "echo"})",
    });
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0],
              boost::json::parse(
                  R"({"call": 1, "error": "a call with this ID still waits for its answer"})"));
    EXPECT_EQ(written[1].at("call"), "1");  // a text ID is another ID than the number

    // Resolving the kept call writes its late answer at once and frees ID 1, which is why the next
    // echo under 1 is served and comes after it.
    std::exchange(EchoPlugin::keptCall, nullptr)->resolve({{"late", "yes"}});
    written = exchange({R"({"call": 1, "plugin": "Echo", "method": "echo"})"});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], boost::json::parse(R"({"call": 1, "resolve": {"late": "yes"}})"));
    EXPECT_EQ(written[1].at("call"), 1);
    EXPECT_TRUE(written[1].as_object().contains("resolve"));
}

TEST_F(ScriptHostTest, ASecondAnswerIsReportedAndNeverWrittenAsAnAnswer) {
    // Both lines come from a single call: first the answer, then the error for the extra resolve.
    const auto written = exchange({R"({"call": 9, "plugin": "Echo", "method": "twice"})"});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], boost::json::parse(R"({"call": 9, "resolve": {}})"));
    EXPECT_EQ(written[1].at("call"), 9);
    EXPECT_TRUE(written[1].at("error").is_string());
}

TEST_F(ScriptHostTest, ACallLeftUnansweredGetsAnErrorLineAndFreesItsId) {
    const struct {
        const char* method;
        const char* error;
    } cases[] = {
        {"fail", "the plugin failed before answering: kaputt"},
        {"failOddly", "the plugin failed before answering: an unknown failure"},
        {"drop", "the plugin let the call go without answering it"},
    };
    // After each error line the ID is free, as the echo that follows under the same ID shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto written = exchange(
            {std::string(R"({"call": 1, "plugin": "Echo", "method": ")") + c.method + R"("})"});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0], value({{"call", 1}, {"error", c.error}}));

        written = exchange({R"({"call": 1, "plugin": "Echo", "method": "echo"})"});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_TRUE(written[0].as_object().contains("resolve"));
    }
    // An exception after the answer has been given must not produce a second line for call 2.
    const auto written = exchange({R"({"call": 2, "plugin": "Echo", "method": "answerThenFail"})"});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], boost::json::parse(R"({"call": 2, "resolve": {}})"));
}

TEST_F(ScriptHostTest, AtTheEndOfInputACallStillWaitingGetsAnErrorLineAndNoMore) {
    exchange({R"({"call": "k", "plugin": "Echo", "method": "keep"})"});
    bool finished = false;
    host_.endOfInput([&] { finished = true; });
    // Running the main queue lets endOfInput take effect, which answers the kept call with an
    // error and calls finished.
    DispatchQueue::main().runUntilIdle();
    EXPECT_TRUE(finished);
    // The error line was already written during endOfInput, so the exchange below finds only that
    // line.
    std::exchange(EchoPlugin::keptCall, nullptr)->resolve({});  // too late: written nowhere
    EXPECT_EQ(exchange({}),
              std::vector<value>{boost::json::parse(
                  R"({"call": "k", "error": "the input ended before the call was answered"})")});
}

TEST_F(ScriptHostTest, LoneSurrogateEscapesReachThePluginAsReplacementCharacters) {
    const struct {
        const char* what;
        std::string escaped;
        std::string received;
    } cases[] = {
        {"a high one at the end", R"(Zahnarzt \ud83d)", "Zahnarzt \uFFFD"},
        {"a high one before text", R"(\ud83dx)", "\uFFFDx"},
        {"a high one before another escape", R"(\uD83D\n)", "\uFFFD\n"},
        {"a low one alone", R"(a\ude00b)", "a\uFFFDb"},
        {"a reversed pair", R"(\ude00\ud83d)", "\uFFFD\uFFFD"},
        {"a high one before a pair", R"(\ud83d\ud83d\ude00)", "\uFFFD😀"},
        {"a pair", R"(\ud83d\ude00)", "😀"},
        {"an escaped backslash before u", R"(\\ud83d)", "\\ud83d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto written =
            exchange({R"({"call": 1, "plugin": "Echo", "method": "echo", "options": {"text": ")" +
                      c.escaped + R"("}})"});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].at("resolve").at("text"), value(c.received));
    }
}

TEST_F(ScriptHostTest, CallsOnlyALaterLineCanAnswerLetGoOfTheirLinesOnceNoLoadCanAnswerThem) {
    std::promise<void> loadEnds;
    EchoPlugin::loadMayEnd = loadEnds.get_future().share();
    // Let go on the main thread or on a load thread.
    std::atomic<bool> keptReleased = false;
    std::atomic<bool> loadedReleased = false;
    // The pointer owns nothing; its deleter only sets the flag, which is atomic because the load
    // thread may drop the last reference.
    const auto inFlight = [](std::atomic<bool>& released) {
        return std::shared_ptr<const void>(&released, [](const void* flag) {
            *static_cast<std::atomic<bool>*>(const_cast<void*>(flag)) = true;
        });
    };
    host_.handleLine(LineBuffer(R"({"call": 1, "plugin": "Echo", "method": "keep"})"),
                     inFlight(keptReleased));
    host_.handleLine(LineBuffer(R"({"call": 2, "plugin": "Echo", "method": "load"})"),
                     inFlight(loadedReleased));
    // Asked while the load is still under way, so neither call may let go of its line yet.
    host_.letGoOfCallsWaitingForInput();
    DispatchQueue::main().runUntilIdle();
    // The running load could answer either call.
    EXPECT_FALSE(keptReleased);
    EXPECT_FALSE(loadedReleased);

    // Letting the load end lets its call be answered; the loop polls the main queue for up to 100
    // steps of 100 ms each, until the kept call's line is let go.
    loadEnds.set_value();
    for (int step = 0; step < 100 && !keptReleased; ++step) {
        DispatchQueue::main().waitAndRunUntilIdle(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(loadedReleased);
    EXPECT_TRUE(keptReleased);
    // Let go of its line, the call still waits for its answer.
    std::exchange(EchoPlugin::keptCall, nullptr)->resolve({});
    const auto written = exchange({});
    // Call 2 was answered when its load finished and call 1 only by the resolve above, so their
    // lines come in that order.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], boost::json::parse(R"({"call": 2, "resolve": {}})"));
    EXPECT_EQ(written[1], boost::json::parse(R"({"call": 1, "resolve": {}})"));
}

TEST_F(ScriptHostTest, ACallLineStaysInFlightUntilItsCallIsAnsweredAndLetGo) {
    bool released = false;
    const auto inFlight = [&released] {
        return std::shared_ptr<const void>(&released, [](const void* flag) {
            *static_cast<bool*>(const_cast<void*>(flag)) = true;
        });
    };
    // The host keeps the line's mark for as long as the plugin holds the unanswered call.
    host_.handleLine(LineBuffer(R"({"call": 1, "plugin": "Echo", "method": "keep"})"), inFlight());
    host_.waitForDeliveredCalls();
    EXPECT_FALSE(released);  // the plugin still holds the unanswered call
    // Resolving releases the mark synchronously, with no queue run in between.
    std::exchange(EchoPlugin::keptCall, nullptr)->resolve({});
    EXPECT_TRUE(released);

    released = false;
    // Echo answers during delivery, so the mark is gone once the delivery has returned.
    host_.handleLine(LineBuffer(R"({"call": 2, "plugin": "Echo", "method": "echo"})"), inFlight());
    host_.waitForDeliveredCalls();
    EXPECT_TRUE(released);
}

TEST_F(ScriptHostTest, AReplacedClipboardKeepsItsReplacingLineInFlightWhileALoadHoldsItsItem) {
    struct Line {
        std::atomic<bool> released = false;
        // Shares the Line itself as the owner, with a deleter that flags release; the Line must
        // outlive the host's hold on the mark.
        std::shared_ptr<const void> inFlight() {
            return {this, [](const void* line) {
                        static_cast<Line*>(const_cast<void*>(line))->released = true;
                    }};
        }
    };
    // Builds a line that replaces the clipboard with one PDF item carrying the given base64 data.
    const auto clipboard = [](const char* base64) {
        return std::string(R"({"pasteboard": {"items": [{"types": ["com.adobe.pdf"], "data": ")") +
               base64 + R"("}]}})";
    };
    Line first, second, third;
    // No load holds this first clipboard's item, so its line is let go as soon as it has acted.
    host_.handleLine(LineBuffer(clipboard("JVBERi1B")), first.inFlight());
    DispatchQueue::main().runUntilIdle();
    EXPECT_TRUE(first.released) << "the current clipboard keeps its line in flight";

    // A load of the item, as a clipboard call starts it; its completion holds the item.
    std::promise<void> opening;
    std::shared_future<void> opened = opening.get_future().share();
    auto delivered = std::make_shared<std::promise<std::string>>();
    auto document = delivered->get_future();
    {
        // The completion captures the item, so the item stays alive until the completion ends, and
        // that waits on opened.
        const auto item = UIPasteboard::generalPasteboard()->itemProviders().at(0);
        item->loadDataRepresentationForTypeIdentifier(
            "com.adobe.pdf",
            [item, opened, delivered](std::optional<Data> data, std::shared_ptr<NSError>) {
                opened.wait();
                delivered->set_value(data ? data->base64EncodedString() : "");
            });
    }

    // Replacing the first clipboard while the load still holds its item keeps this line in flight.
    host_.handleLine(LineBuffer(clipboard("JVBERi1C")), second.inFlight());
    DispatchQueue::main().runUntilIdle();
    EXPECT_FALSE(second.released) << "the load still holds the replaced clipboard's item";
    // Nothing holds the second clipboard's item, so replacing it lets the third line go at once.
    host_.handleLine(LineBuffer(clipboard("JVBERi1D")), third.inFlight());
    DispatchQueue::main().runUntilIdle();
    EXPECT_TRUE(third.released) << "no load holds the second clipboard's item";

    // Freeing the load lets its completion end and drop the first item, which releases the second
    // line.
    opening.set_value();
    ASSERT_TRUE(NSItemProvider::waitForAllLoadsToFinish(std::chrono::seconds(5)));
    EXPECT_EQ(document.get(), "JVBERi1B") << "the load delivers its own clipboard's document";
    EXPECT_TRUE(second.released);
    // Empties the general pasteboard so later tests start without items.
    UIPasteboard::generalPasteboard()->setContents({});
}

}  // namespace
