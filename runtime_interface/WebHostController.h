#pragma once

#include "platform/uikit/UIViewController.h"

// The runtime's root view controller, which shows the web application.
class WebHostController : public UIViewController {};
