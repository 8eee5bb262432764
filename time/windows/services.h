// What the time synchroniser's windows take from outside, in the suite's one
// shape: the platform services first (real ones from main(), fakes in
// tests), then files and places: the settings store, the program's own path
// for the autostart entry, where the server listens, and the system's time
// service that sets the clock for a program without the right.
#pragma once

#include "profile.h"

#include <QHostAddress>
#include <QString>
#include <string>

class Clock;
class Desktop;
class Dialogs;
class TimeDate;
class TimeZone;

struct TimeServices {
    Dialogs& dialogs;
    Desktop& desktop;
    Clock& clock;
    const TimeZone& timeZone;
    ProfileFile store;
    std::string programPath;
    QHostAddress serverAddress = QHostAddress::Any;
    // The system's time service (timedated); nullptr: none.
    TimeDate* timeDate = nullptr;
    // Holds the help's index.html; empty: no help installed.
    QString helpFolder{};
};
