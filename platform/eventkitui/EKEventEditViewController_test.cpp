/*
 * Tests that completing an editor hands a live delegate this very editor and the action, and that
 * an expired delegate is dropped without a call or crash.
 */
#include "platform/eventkitui/EKEventEditViewController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Keeps every call in order with the controller it was given, so a test can check how many calls
// came and with what.
class RecordingDelegate : public EKEventEditViewDelegate {
  public:
    void eventEditViewControllerDidCompleteWithAction(
        std::shared_ptr<EKEventEditViewController> controller,
        EKEventEditViewAction action) override {
        completions.emplace_back(std::move(controller), action);
    }
    std::vector<std::pair<std::shared_ptr<EKEventEditViewController>, EKEventEditViewAction>>
        completions;
};

TEST(EKEventEditViewControllerTest, CompletingTellsALiveDelegateWhichEditorEndedAndHow) {
    auto editor = std::make_shared<EKEventEditViewController>();
    auto delegate = std::make_shared<RecordingDelegate>();
    editor->setEditViewDelegate(delegate);

    editor->completeWithAction(EKEventEditViewAction::deleted);

    ASSERT_EQ(delegate->completions.size(), 1u);
    // Compares pointers, so the delegate must get the same editor object that was completed.
    EXPECT_EQ(delegate->completions[0].first, editor);
    EXPECT_EQ(delegate->completions[0].second, EKEventEditViewAction::deleted);
}

// The delegate's only owner leaves the inner scope, so the editor's weak reference must expire;
// completing afterwards must then do nothing.
TEST(EKEventEditViewControllerTest, HoldsItsDelegateWeaklyAndCompletesQuietlyWithoutIt) {
    auto editor = std::make_shared<EKEventEditViewController>();
    std::weak_ptr<RecordingDelegate> gone;
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        gone = delegate;
        editor->setEditViewDelegate(delegate);
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(editor->editViewDelegate(), nullptr);
    editor->completeWithAction(EKEventEditViewAction::saved);
}

}  // namespace
