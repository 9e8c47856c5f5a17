#pragma once

#include "platform/foundation/NSObject.h"

// What a load request hands back to follow the load; nothing here observes or cancels loads.
class NSProgress : public NSObject {};
