// What the time synchroniser's windows take from outside: the platform
// services (real ones from main(), fakes in tests), the settings store, the
// program's own path for the autostart entry, and where the server listens.
#pragma once

#include "profile.h"

#include <QHostAddress>
#include <string>

class Clock;
class Desktop;
class Dialogs;
class TimeZone;

struct Services {
    Dialogs& dialogs;
    Clock& clock;
    const TimeZone& timeZone;
    Desktop& desktop;
    ProfileFile store;
    std::string programPath;
    QHostAddress serverAddress = QHostAddress::Any;
};
