#pragma once

// The process's main thread is the one that starts the program; the main queue runs only there.
bool isMainThread();
