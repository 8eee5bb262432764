// The end of the session: SIGTERM, SIGINT, SIGHUP or the desktop session
// manager asking the program to end. `onEnd` runs once, on the user-interface
// thread, and should run the program's exit without asking, then quit.
// A later call replaces the handler an earlier one set.
#pragma once

#include <functional>

void onSessionEnd(std::function<void()> onEnd);
