// What the dialer's windows take from outside, in the suite's one shape: the
// platform services first (real ones from main(), fakes in tests), then
// files and places, then the windows the main window opens.
#pragma once

#include "printers.h"

#include <QString>
#include <functional>
#include <string>

class Dialogs;
class Desktop;
class SerialLine;
class frmMain;
namespace carddav {
class SecretStore;
}

// Windows the main window opens without knowing them (dialerWindows() gives
// the program's own; a test may leave them out or pass stand-ins). A command whose
// window is not provided stays disabled.
struct LaterWindows {
    std::function<void(frmMain&)> dialChooser;  // Dial button, double-click on a name
    std::function<void(frmMain&)> calendar;
    std::function<void(frmMain&)> captions;
    std::function<void(frmMain&)> colour;
    std::function<void(frmMain&)> modemSetup;
    std::function<void(frmMain&)> password;
    std::function<void(frmMain&)> about;
};

struct DialerServices {
    Dialogs& dialogs;
    Desktop& desktop;
    SerialLine* serial = nullptr;  // the modem's line; null: dialling fails
    std::string addressIni{};     // ADDRESS.INI; empty: the user's own
    QString windowSettings{};     // INI file for the window position; empty: the user's own
    QString helpFolder{};         // holds index.html and keywords.html; empty: no help
    LinePrinterFactory printers = openQtLinePrinter;   // the printer a print dialog set up
    carddav::SecretStore* secrets = nullptr;   // the sync's passwords; null: the desktop's Secret Service
    LaterWindows later{};
};
