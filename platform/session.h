// The end of the session: SIGTERM, SIGINT, SIGHUP or the desktop session
// manager ending the program (its "die", which Qt turns into a quit of the
// application). `onEnd` runs once, on the user-interface thread, and should
// run the program's exit without asking, then quit. A later call replaces
// the handler an earlier one set.
//
// A logout first asks every program to commit its data (Qt's
// commitDataRequest); the user or another program may still cancel it, so
// that only runs `onSave` (save what would be lost, ask nothing, end
// nothing). The session manager ends the program afterwards if the logout
// goes on.
#pragma once

#include <functional>

void onSessionEnd(std::function<void()> onEnd);
void onSessionSave(std::function<void()> onSave);
