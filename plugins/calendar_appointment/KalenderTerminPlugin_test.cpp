/*
 * Tests KalenderTerminPlugin as the runtime sees it: created by class name through its
 * three-argument initialiser, it describes one promise method, and `terminAnlegen:` either refuses
 * the call on the delivering thread or queues one main-queue block that presents an all-day event
 * in an event editor. The fixture owns a web host and a bridge pointing at it, and drains the main
 * queue before and after each test. Once the editor ends, the plugin resolves the pending call
 * with `gespeichert` or `abgebrochen`, and the tests check which call gets which answer. A newer
 * call answers the older one and takes over its editor. A missing view controller refuses only the
 * new call. A plugin that is destroyed answers nothing.
 */
#include "plugins/calendar_appointment/KalenderTerminPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/RuntimeClass.h"
#include "platform/foundation/testing/TimeZoneOverride.h"
#include "platform/foundation/testing/icuReferenceDate.h"
#include "runtime_interface/WebHostController.h"

namespace {

using Kind = BridgeCall::Answer::Kind;
using Options = std::map<std::string, std::string>;

// Messages are compared exactly against each rejection's text, so any change in wording has to be
// made here as well.
const std::string ohneTitel = "Ohne Titel kein Termin.";
const std::string keinGueltigesDatum = "Kein g\xC3\xBCltiges Datum (erwartet JJJJ-MM-TT).";
const std::string keinFenster = "Kein Fenster zum Anzeigen des Kalender-Editors.";
// The two results the plugin resolves with. They are compared by value with each answer's result.
const ResultObject gespeichert{{"status", "gespeichert"}};
const ResultObject abgebrochen{{"status", "abgebrochen"}};

// Looks the class up by name and calls its three-argument initialiser. Returns null when no class
// is registered under that name or when the object it makes is not a KalenderTerminPlugin.
std::shared_ptr<KalenderTerminPlugin> createThroughRuntime(std::shared_ptr<WebBridge> bridge,
                                                           std::optional<std::string> pluginId,
                                                           std::optional<std::string> pluginName) {
    const RuntimeClass* cls = NSClassFromString("KalenderTerminPlugin");
    return cls ? std::dynamic_pointer_cast<KalenderTerminPlugin>(
                     cls->create<std::shared_ptr<WebBridge>, std::optional<std::string>,
                                 std::optional<std::string>>(std::move(bridge), std::move(pluginId),
                                                             std::move(pluginName)))
               : nullptr;
}

// `emplace` never overwrites, so a caller that passes its own "titel" or "isoTag" in `extra` keeps
// that value. The two defaults are filled in only where a key is absent.
std::shared_ptr<BridgeCall> validCall(Options extra = {}, BridgeCall::AnswerHandler onAnswer = {}) {
    extra.emplace("titel", "Zahnarzt");
    extra.emplace("isoTag", "2024-05-07");
    return std::make_shared<BridgeCall>(std::move(extra), std::move(onAnswer));
}

// A plugin created by the runtime with a bridge whose view controller is the web host. The main
// queue is drained on both ends so no block leaks from one test into the next.
class KalenderTerminPluginTest : public testing::Test {
  protected:
    // Runs blocks left on the shared main queue before this test's plugin exists. The destructor
    // body runs before any member is destroyed, so the final drain still has the plugin, bridge
    // and host alive.
    KalenderTerminPluginTest() { DispatchQueue::main().runUntilIdle(); }
    ~KalenderTerminPluginTest() override { DispatchQueue::main().runUntilIdle(); }

    // Delivers the call as the runtime does, by name, and runs what it queued.
    void deliverAndDrain(const std::shared_ptr<KalenderTerminPlugin>& target,
                         std::shared_ptr<BridgeCall> call) {
        // `perform` fails for a selector the class does not register. An ASSERT inside a helper
        // returns only from the helper, so callers go on after a failure here.
        ASSERT_TRUE(
            classOf<KalenderTerminPlugin>().perform(*target, "terminAnlegen:", std::move(call)));
        DispatchQueue::main().runUntilIdle();
    }
    // Delivers to the fixture's own plugin.
    void deliverAndDrain(std::shared_ptr<BridgeCall> call) { deliverAndDrain(plugin, call); }

    // Null when the host presents nothing or presents something that is not an event editor.
    std::shared_ptr<EKEventEditViewController> shownEditor() const {
        return std::dynamic_pointer_cast<EKEventEditViewController>(
            host->presentedViewController());
    }

    // Members initialise in declaration order, so the zone is overridden before the host, bridge
    // and plugin exist. Members are destroyed in reverse order, so it is restored last.
    const TimeZoneOverride zone{std::string("America/Sao_Paulo")};
    const std::shared_ptr<WebHostController> host = std::make_shared<WebHostController>();
    // Declared after `host` because the lambda reads `host` through `this`. Its view controller is
    // the host, so presentations are counted on `host`.
    const std::shared_ptr<WebBridge> bridge = [this] {
        auto made = std::make_shared<WebBridge>();
        made->setViewController(host);
        return made;
    }();
    // Not const, so tests can reset it to destroy the plugin.
    std::shared_ptr<KalenderTerminPlugin> plugin = createThroughRuntime(bridge, "id-7", "Kalender");
};

// Covers three construction paths: the default initialiser, the named one and the one with absent
// id and name.
TEST_F(KalenderTerminPluginTest, BothInitialisersGiveTheSameDescriptionAndTheirOwnSpecAndStore) {
    const RuntimeClass* cls = NSClassFromString("KalenderTerminPlugin");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(NSStringFromClass(*cls), "KalenderTerminPlugin");
    const auto plain = std::dynamic_pointer_cast<KalenderTerminPlugin>(cls->create<>());
    const auto unnamed = createThroughRuntime(bridge, std::nullopt, std::nullopt);
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(unnamed, nullptr);

    std::vector<const PluginMethodSpec*> specs;
    for (const auto& made : {plugin, plain, unnamed}) {
        const PluginDescription& description = *made;
        EXPECT_EQ(description.identifier(), "KalenderTerminPlugin");
        EXPECT_EQ(description.jsName(), "KalenderTermin");
        ASSERT_EQ(description.pluginMethods().size(), 1u);
        const auto& spec = description.pluginMethods()[0];
        EXPECT_EQ(spec->name(), "terminAnlegen");
        EXPECT_EQ(spec->returnType(), "promise");
        EXPECT_EQ(description.pluginMethods()[0], spec);  // the same object on every read
        specs.push_back(spec.get());
    }
    EXPECT_NE(specs[0], specs[1]);
    EXPECT_NE(specs[1], specs[2]);

    EXPECT_EQ(plugin->pluginId(), "id-7");
    EXPECT_EQ(plugin->pluginName(), "Kalender");
    EXPECT_EQ(plugin->bridge(), bridge);
    // An absent id or name arrives as empty text.
    EXPECT_EQ(unnamed->pluginId(), "");
    EXPECT_EQ(unnamed->pluginName(), "");
    EXPECT_EQ(plain->bridge(), nullptr);
}

// The first editor is cancelled before the second call is made. Otherwise the host would still
// show the first editor, and the second editor would never be presented.
TEST_F(KalenderTerminPluginTest, EachPluginShowsEventsOfItsOwnStoreInEditorsOfThatStore) {
    const auto other = createThroughRuntime(bridge, "id-8", "Kalender");
    deliverAndDrain(validCall());
    const auto first = shownEditor();
    ASSERT_NE(first, nullptr);
    first->completeWithAction(EKEventEditViewAction::cancelled);
    deliverAndDrain(other, validCall());
    const auto second = shownEditor();
    ASSERT_NE(second, nullptr);

    EXPECT_EQ(first->event()->eventStore(), first->eventStore());
    EXPECT_EQ(second->event()->eventStore(), second->eventStore());
    EXPECT_NE(first->eventStore(), nullptr);
    // Each plugin has its own non-null store. Its event and its editor share that store.
    EXPECT_NE(first->eventStore(), second->eventStore());
}

// Validation reads "titel" first and stops at the first failure, so a bad title never reads
// "isoTag". A date with blanks around it is refused untrimmed, and then "ort" and "beschreibung"
// are never read.
TEST_F(KalenderTerminPluginTest, RefusesOnTheDeliveringThreadReadingOnlyWhatItNeeds) {
    struct Case {
        const char* what;
        Options options;
        const std::string& message;
        std::vector<std::string> keysRead;
    } const cases[] = {
        {"no title", {{"isoTag", "2024-05-07"}}, ohneTitel, {"titel"}},
        {"empty title", {{"titel", ""}, {"isoTag", "2024-05-07"}}, ohneTitel, {"titel"}},
        {"no date", {{"titel", "Zahnarzt"}}, keinGueltigesDatum, {"titel", "isoTag"}},
        {"empty date",
         {{"titel", "Zahnarzt"}, {"isoTag", ""}},
         keinGueltigesDatum,
         {"titel", "isoTag"}},
        {"blank around the date, place and notes given",
         {{"titel", "Zahnarzt"},
          {"isoTag", " 2024-05-07 "},
          {"ort", "Praxis"},
          {"beschreibung", "Kontrolle"}},
         keinGueltigesDatum,
         {"titel", "isoTag"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto call = std::make_shared<BridgeCall>(c.options);
        std::thread::id deliveringThread;
        // Delivered from a thread of its own, so the answer's thread can be told apart from the
        // main thread.
        std::thread runtime([&] {
            deliveringThread = std::this_thread::get_id();
            plugin->terminAnlegen(call);
            // Answered before the method returns.
            EXPECT_EQ(call->answers().size(), 1u);
        });
        runtime.join();

        // `runUntilIdle` returns how many blocks it ran. Zero shows that a refusal queues nothing.
        EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 0u);  // nothing queued
        const auto answers = call->answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Kind::rejected);
        EXPECT_EQ(answers[0].message, c.message);
        EXPECT_EQ(answers[0].thread, deliveringThread);
        EXPECT_EQ(call->keysRead(), c.keysRead);
        EXPECT_EQ(host->presentationRequestCount(), 0u);
    }
}

// Empty place and notes become absent, while blank ones are kept as they are. An extra key is
// ignored and never read.
TEST_F(KalenderTerminPluginTest, AValidRequestQueuesOneBlockThatShowsTheAllDayEvent) {
    struct Case {
        const char* what;
        Options extra;
        std::optional<std::string> location;
        std::optional<std::string> notes;
    } const cases[] = {
        {"place and notes absent", {}, std::nullopt, std::nullopt},
        {"place and notes empty", {{"ort", ""}, {"beschreibung", ""}}, std::nullopt, std::nullopt},
        {"place and notes blank", {{"ort", " "}, {"beschreibung", " "}}, " ", " "},
        {"place and notes given, extra keys ignored",
         {{"ort", "Praxis"}, {"beschreibung", "Kontrolle"}, {"farbe", "rot"}},
         "Praxis",
         "Kontrolle"},
    };
    // The expected day is made for the same zone the fixture sets.
    const auto day = icuReferenceDate("America/Sao_Paulo", 2024, 5, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options options = c.extra;
        // A blank title is accepted, because only a missing or empty title is refused.
        options.emplace("titel", " ");
        options.emplace("isoTag", "2024-05-07");
        auto call = std::make_shared<BridgeCall>(options);

        const std::size_t presentationsBefore = host->presentationRequestCount();
        // Even on the main thread nothing is presented until the queue runs. The count is
        // unchanged at this point, and exactly one block runs next.
        plugin->terminAnlegen(call);  // on the main thread: still only queued
        EXPECT_EQ(host->presentationRequestCount(), presentationsBefore);
        EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 1u);

        // No answer exists until the editor ends.
        EXPECT_TRUE(call->answers().empty());
        EXPECT_EQ(call->keysRead(),
                  (std::vector<std::string>{"titel", "isoTag", "ort", "beschreibung"}));
        const auto editor = shownEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(host->presentationRequestCount(), presentationsBefore + 1);
        EXPECT_TRUE(host->lastPresentationRequest()->animated);
        EXPECT_TRUE(editor->modalInPresentation());
        // The plugin is the editor's delegate. That is how `completeWithAction` reaches it.
        EXPECT_EQ(editor->editViewDelegate(),
                  std::static_pointer_cast<EKEventEditViewDelegate>(plugin));
        const auto& event = editor->event();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->title(), " ");
        EXPECT_TRUE(event->allDay());
        // For the all-day event, start and end are the same day.
        EXPECT_EQ(event->startDate(), day);
        EXPECT_EQ(event->endDate(), day);
        EXPECT_EQ(event->location(), c.location);
        EXPECT_EQ(event->notes(), c.notes);
        ASSERT_EQ(event->alarms().size(), 1u);
        // -172800 s is -2 × 86400 s, an alarm two days before the start.
        EXPECT_EQ(event->alarms()[0]->relativeOffset(), -172800.0);

        // Closes the editor so the next case's editor can be presented.
        editor->completeWithAction(EKEventEditViewAction::cancelled);
    }
}

// Every action other than saved, including a value outside the named ones, resolves `abgebrochen`.
// The editor is always dismissed with animation.
TEST_F(KalenderTerminPluginTest, TheEndedEditorIsClosedAndOnlySavedCountsAsSaved) {
    struct Case {
        const char* what;
        EKEventEditViewAction action;
        const ResultObject& answer;
    } const cases[] = {
        {"saved", EKEventEditViewAction::saved, gespeichert},
        {"cancelled", EKEventEditViewAction::cancelled, abgebrochen},
        {"deleted", EKEventEditViewAction::deleted, abgebrochen},
        {"unknown action", static_cast<EKEventEditViewAction>(7), abgebrochen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto call = validCall();
        deliverAndDrain(call);
        const auto editor = shownEditor();
        ASSERT_NE(editor, nullptr);

        editor->completeWithAction(c.action);

        EXPECT_EQ(host->presentedViewController(), nullptr);
        EXPECT_EQ(editor->dismissalRequestCount(), 1u);
        EXPECT_EQ(editor->lastDismissalAnimated(), true);
        const auto answers = call->answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Kind::resolved);
        EXPECT_EQ(answers[0].result, c.answer);
        EXPECT_TRUE(answers[0].onMainThread);
    }
}

TEST_F(KalenderTerminPluginTest, AnEditorEndingWithNothingPendingIsOnlyClosed) {
    auto call = validCall();
    deliverAndDrain(call);
    const auto editor = shownEditor();
    ASSERT_NE(editor, nullptr);

    // The second completion finds no call pending. It dismisses again but adds no answer, so the
    // call keeps its single `gespeichert`.
    editor->completeWithAction(EKEventEditViewAction::saved);
    editor->completeWithAction(EKEventEditViewAction::cancelled);

    EXPECT_EQ(editor->dismissalRequestCount(), 2u);
    EXPECT_EQ(editor->lastDismissalAnimated(), true);
    const auto answers = call->answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, gespeichert);
}

TEST_F(KalenderTerminPluginTest, ANewerCallAnswersTheOlderOneAndTakesOverItsEditor) {
    std::size_t presentationsWhenOlderWasAnswered = 0;
    // Records the presentation count at the moment the older call is answered.
    auto older = validCall({}, [&](const BridgeCall::Answer&) {
        presentationsWhenOlderWasAnswered = host->presentationRequestCount();
    });
    deliverAndDrain(older);
    const auto firstEditor = shownEditor();
    ASSERT_NE(firstEditor, nullptr);
    auto newer = validCall();
    deliverAndDrain(newer);

    ASSERT_EQ(older->answers().size(), 1u);
    EXPECT_EQ(older->answers()[0].result, abgebrochen);
    // A count of 1 shows the older call was answered before the newer block asked for its
    // presentation.
    EXPECT_EQ(presentationsWhenOlderWasAnswered, 1u);  // before the newer editor was presented
    ASSERT_EQ(host->presentationRequestCount(), 2u);
    // The host already shows the first editor, so the second request is made but not shown.
    EXPECT_FALSE(host->lastPresentationRequest()->shown);  // the host already shows one
    EXPECT_EQ(shownEditor(), firstEditor);                 // neither dismissed nor told
    EXPECT_EQ(firstEditor->dismissalRequestCount(), 0u);
    EXPECT_TRUE(newer->answers().empty());

    // Ending the first editor answers the newer call, because the pending call was replaced while
    // the editor stayed.
    firstEditor->completeWithAction(EKEventEditViewAction::saved);
    ASSERT_EQ(newer->answers().size(), 1u);
    EXPECT_EQ(newer->answers()[0].result, gespeichert);
    EXPECT_EQ(older->answers().size(), 1u);
}

TEST_F(KalenderTerminPluginTest, AnOlderCallWhoseAnswerEndsItsEditorIsAnsweredOnce) {
    std::shared_ptr<EKEventEditViewController> firstEditor;
    // Ending the first editor from inside the older call's answer handler.
    auto older = validCall({}, [&](const BridgeCall::Answer&) {
        firstEditor->completeWithAction(EKEventEditViewAction::saved);
    });
    deliverAndDrain(older);
    firstEditor = shownEditor();
    ASSERT_NE(firstEditor, nullptr);
    auto newer = validCall();
    deliverAndDrain(newer);

    ASSERT_EQ(older->answers().size(), 1u);
    EXPECT_EQ(older->answers()[0].result, abgebrochen);
    // That completion came while no call was pending. It only closed the first editor, so the
    // newer call stays open and its editor can be shown on the now free host.
    EXPECT_TRUE(newer->answers().empty());
    const auto secondEditor = shownEditor();
    ASSERT_NE(secondEditor, nullptr);
    EXPECT_NE(secondEditor, firstEditor);  // shown once the first was closed

    secondEditor->completeWithAction(EKEventEditViewAction::saved);
    ASSERT_EQ(newer->answers().size(), 1u);
    EXPECT_EQ(newer->answers()[0].result, gespeichert);
    EXPECT_EQ(older->answers().size(), 1u);
}

// The cases are built before the view controller is cleared, but delivery happens after it.
TEST_F(KalenderTerminPluginTest, WithoutAViewControllerTheNewCallIsRefusedAndTheOlderKeepsWaiting) {
    auto pending = validCall();
    deliverAndDrain(pending);
    const auto editor = shownEditor();
    ASSERT_NE(editor, nullptr);

    struct Case {
        const char* what;
        std::shared_ptr<KalenderTerminPlugin> plugin;
    } const cases[] = {
        {"bridge without view controller", plugin},
        {"no bridge", createThroughRuntime(nullptr, "id-9", "Kalender")},
    };
    // An empty weak pointer leaves the bridge with no view controller.
    bridge->setViewController(std::weak_ptr<UIViewController>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = validCall();
        deliverAndDrain(c.plugin, refused);
        const auto answers = refused->answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Kind::rejected);
        EXPECT_EQ(answers[0].message, keinFenster);
        // Refused from the queued block, so on the main thread, unlike the validation refusals.
        EXPECT_TRUE(answers[0].onMainThread);
    }
    // The refusal did not replace the pending call, and no presentation was requested.
    EXPECT_TRUE(pending->answers().empty());
    EXPECT_EQ(host->presentationRequestCount(), 1u);

    editor->completeWithAction(EKEventEditViewAction::saved);
    ASSERT_EQ(pending->answers().size(), 1u);
    EXPECT_EQ(pending->answers()[0].result, gespeichert);
}

// The block was queued before the reset and still runs once. It shows nothing, answers nothing and
// releases its copy of the call.
TEST_F(KalenderTerminPluginTest, APluginGoneBeforeItsBlockRunsShowsNothingAndAnswersNothing) {
    auto call = validCall();
    plugin->terminAnlegen(call);
    plugin.reset();
    EXPECT_EQ(DispatchQueue::main().runUntilIdle(), 1u);

    EXPECT_TRUE(call->answers().empty());
    EXPECT_EQ(host->presentationRequestCount(), 0u);
    EXPECT_EQ(call.use_count(), 1);  // the block let go of it
}

TEST_F(KalenderTerminPluginTest, APluginDestroyedWhileACallIsPendingLeavesItUnanswered) {
    auto call = validCall();
    deliverAndDrain(call);
    const auto editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    // Expiry right after the reset shows that neither the shown editor nor the pending call keeps
    // the plugin alive.
    const std::weak_ptr<KalenderTerminPlugin> gone = plugin;
    plugin.reset();
    EXPECT_TRUE(gone.expired());

    EXPECT_EQ(call.use_count(), 1);
    EXPECT_TRUE(call->answers().empty());
    EXPECT_EQ(shownEditor(), editor);  // not dismissed
    // With the plugin gone, ending the editor neither answers nor dismisses.
    editor->completeWithAction(EKEventEditViewAction::saved);
    EXPECT_TRUE(call->answers().empty());
    EXPECT_EQ(editor->dismissalRequestCount(), 0u);
}

// Each delivered call answers the one before it, so after the shown editor is saved only the last
// call gets `gespeichert`. This holds only if the blocks run in delivery order.
TEST_F(KalenderTerminPluginTest, CallsFromAnotherThreadAreShownAndAnsweredOnTheMainThread) {
    constexpr int callCount = 20;
    std::vector<std::shared_ptr<BridgeCall>> calls;
    for (int i = 0; i < callCount; ++i) {
        calls.push_back(validCall());
    }
    std::thread runtime([&] {
        for (const auto& call : calls) {
            plugin->terminAnlegen(call);
        }
    });
    // Drain while the runtime thread is still delivering.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline keeps a lost block from hanging the test. The loop stops once all 20
    // presentations have been requested.
    while (host->presentationRequestCount() < static_cast<std::size_t>(callCount) &&
           std::chrono::steady_clock::now() < deadline) {
        DispatchQueue::main().waitAndRunUntilIdle(std::chrono::milliseconds(100));
    }
    runtime.join();
    ASSERT_EQ(host->presentationRequestCount(), static_cast<std::size_t>(callCount));
    // Only the first editor is shown. Every later request found the host occupied.
    ASSERT_NE(shownEditor(), nullptr);
    shownEditor()->completeWithAction(EKEventEditViewAction::saved);

    for (int i = 0; i < callCount; ++i) {
        SCOPED_TRACE(i);
        const auto answers = calls[i]->answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].onMainThread);
        EXPECT_EQ(answers[0].result, i + 1 == callCount ? gespeichert : abgebrochen);
    }
}

}  // namespace
