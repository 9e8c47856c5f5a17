#pragma once

#include "platform/foundation/NSObject.h"

// The calendar database an event belongs to. Made without asking for calendar access; nothing
// here saves to it.
class EKEventStore : public NSObject {};
