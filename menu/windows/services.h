// What the launcher's windows take from outside, in the suite's one shape:
// the platform services first (real ones from main(), fakes in tests), then
// files and places.
#pragma once

#include "catalogue.h"
#include "keystate.h"
#include "printers.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

class Desktop;
class Dialogs;
class MciDevice;

struct LauncherServices {
    Dialogs& dialogs;
    Desktop& desktop;
    MciDevice& mci;
    std::string settingsPath;                 // hotkey.INI
    std::unique_ptr<KeyStateSource> keys;     // nullptr: hotkeys cannot work
    std::string keysWhyNot;                   // shown once when keys is nullptr
    QString catalogueFile = QString::fromLatin1(kCatalogueFileName);
    QString programFolder;                    // the launcher's own folder
    QString helpFile;                         // empty: the program has no help
    std::string cdromInfo = "/proc/sys/dev/cdrom/info";   // the kernel's CD drive list
    LinePrinterFactory printers = openQtLinePrinter;   // the printer a print dialog set up
    // The key source to go on with when `keys` stops working (the desktop's
    // portal gone); nullptr with a one-line reason when there is none.
    std::function<std::unique_ptr<KeyStateSource>(std::string* whyNot)> keysFallback = nullptr;
};
