/*
 * Creates a new shared event bound to the given store.
 */
#include "platform/eventkit/EKEvent.h"

std::shared_ptr<EKEvent> EKEvent::eventWithEventStore(std::shared_ptr<EKEventStore> store) {
    return std::make_shared<EKEvent>(std::move(store));
}
