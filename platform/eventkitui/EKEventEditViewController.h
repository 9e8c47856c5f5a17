#pragma once

#include <memory>

#include "platform/eventkit/EKEvent.h"
#include "platform/eventkit/EKEventStore.h"
#include "platform/eventkitui/EKEventEditViewAction.h"
#include "platform/eventkitui/EKEventEditViewDelegate.h"
#include "platform/uikit/UIViewController.h"

// The system's editor for one event. Saving, if the user chooses it, is the editor's business;
// its delegate only learns how the editor ended.
class EKEventEditViewController : public UIViewController {
  public:
    const std::shared_ptr<EKEvent>& event() const { return event_; }
    void setEvent(std::shared_ptr<EKEvent> event) { event_ = std::move(event); }
    const std::shared_ptr<EKEventStore>& eventStore() const { return eventStore_; }
    void setEventStore(std::shared_ptr<EKEventStore> store) { eventStore_ = std::move(store); }

    // Held weakly: the delegate usually owns, or outlives, what shows the editor.
    std::shared_ptr<EKEventEditViewDelegate> editViewDelegate() const {
        return editViewDelegate_.lock();
    }
    void setEditViewDelegate(std::weak_ptr<EKEventEditViewDelegate> delegate) {
        editViewDelegate_ = std::move(delegate);
    }

    // Main thread. Ends the editor as the user would, with `action`: tells the delegate, if it
    // is still alive, and keeps both alive while it is told.
    void completeWithAction(EKEventEditViewAction action);

  private:
    std::shared_ptr<EKEvent> event_;
    std::shared_ptr<EKEventStore> eventStore_;
    std::weak_ptr<EKEventEditViewDelegate> editViewDelegate_;
};
