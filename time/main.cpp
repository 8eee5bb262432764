// Orvane, the time synchroniser: one copy per user, living in the tray.
// Wires the real platform services into the main window and runs it until
// the user exits or the session ends.
#include "clock.h"
#include "desktop.h"
#include "dialogs.h"
#include "frmMain.h"
#include "help.h"
#include "modRegistry.h"
#include "program.h"
#include "programmain.h"
#include "timedate.h"
#include "timezone.h"

#include <QFileInfo>

int main(int argc, char** argv) {
    Program app(argc, argv, {QStringLiteral("Orvane"), QStringLiteral("org.kelmar.Orvane"), QStringLiteral(":/orvane/orvane.png")});
    QtDialogs dialogs;
    if (app.anotherCopyRuns(program::kProduct)) {
        dialogs.message(nullptr, program::kProduct, "Orvane is already running in the tray.",
                        Dialogs::Icon::Information);
        return 0;
    }

    SystemClock clock;
    SystemTimeZone zone;
    LinuxDesktop desktop;
    TimeServices services{dialogs, desktop, clock, zone, modRegistry::settingsStore(),
                          QFileInfo(QApplication::applicationFilePath()).canonicalFilePath().toStdString()};

    TimeDate timeDate;
    services.timeDate = &timeDate;
    services.helpFolder = helpFolder(QStringLiteral("orvane"));

    frmMain window(services);
    app.endWith(window);
    // The load shows the window, or starts the schedule hidden in the tray.
    window.Form_Load();
    return app.run();
}
