// Orvane, the time synchroniser: one copy per user, living in the tray.
// Wires the real platform services into the main window and runs it until
// the user exits or the session ends.
#include "clock.h"
#include "desktop.h"
#include "dialogs.h"
#include "frmMain.h"
#include "instance.h"
#include "modRegistry.h"
#include "program.h"
#include "session.h"
#include "timezone.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("time");
    QApplication::setApplicationVersion(program::version());
    QApplication::setOrganizationName("Kelmar");
    QApplication::setDesktopFileName("orvane");
    QApplication::setWindowIcon(QIcon(":/orvane/orvane.png"));
    // The window may sit hidden in the tray; closing the About or Settings
    // window then must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs dialogs;
    SingleInstance instance(program::kProduct);
    if (!instance.acquire()) {
        dialogs.message(nullptr, program::kProduct, "Orvane is already running in the tray.",
                        Dialogs::Icon::Information);
        return 0;
    }

    SystemClock clock;
    SystemTimeZone zone;
    LinuxDesktop desktop;
    Services services{dialogs, clock, zone, desktop, modRegistry::settingsStore(),
                      QFileInfo(QApplication::applicationFilePath()).canonicalFilePath().toStdString()};

    frmMain window(services);
    QObject::connect(&window, &frmMain::exited, &app, &QApplication::quit);
    onSessionEnd([&window] { window.endSession(); });
    window.Form_Load();
    return app.exec();
}
