#pragma once

#include <optional>
#include <string>

// Starts the application: creates the delegate from the class registered as
// `delegateClassName`, launches it, connects the main window scene and runs the main run loop.
// Returns 0 once the run loop ends, non-zero when the run was marked failed; a start that fails
// says why on standard error and returns non-zero. Only the standard application class is offered,
// so `principalClassName` must be absent.
int UIApplicationMain(int argc, char* argv[], const std::optional<std::string>& principalClassName,
                      const std::string& delegateClassName);
