#pragma once

#include "platform/foundation/NSObject.h"

// Base of the objects that take part in the application's event handling.
class UIResponder : public NSObject {};
