// What the time synchroniser's windows take from outside, in the suite's one
// shape: the platform services first (real ones from main(), fakes in
// tests), then files and places: the settings store, the program's own path
// for the autostart entry, and where the server listens.
#pragma once

#include "profile.h"

#include <QHostAddress>
#include <string>

class Clock;
class Desktop;
class Dialogs;
class TimeZone;

struct TimeServices {
    Dialogs& dialogs;
    Desktop& desktop;
    Clock& clock;
    const TimeZone& timeZone;
    ProfileFile store;
    std::string programPath;
    QHostAddress serverAddress = QHostAddress::Any;
};
