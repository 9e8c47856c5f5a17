/*
 * Reports to the delegate how the editor ended, if the delegate is still alive, and aborts the
 * process when called off the main thread.
 */
#include "platform/eventkitui/EKEventEditViewController.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/MainThread.h"

void EKEventEditViewController::completeWithAction(EKEventEditViewAction action) {
    if (!isMainThread()) {
        std::fprintf(stderr, "EKEventEditViewController::completeWithAction off the main thread\n");
        std::abort();
    }
    // The pointer from the lock keeps the delegate alive for the call; an expired delegate is
    // skipped silently.
    if (const auto delegate = editViewDelegate()) {
        delegate->eventEditViewControllerDidCompleteWithAction(sharedSelf(this), action);
    }
}
