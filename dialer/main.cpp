// Ombrel, the address book and phone dialer.
#include "desktop.h"
#include "dialerwindows.h"
#include "dialogs.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "help.h"
#include "serial.h"
#include "session.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ombrel"));
    QApplication::setOrganizationName(QStringLiteral("Ombrel"));
    QApplication::setDesktopFileName(QStringLiteral("ombrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dialer/ombrel.png")));
    // Hidden in the tray the program has no window, and must keep running.
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs dialogs;
    LinuxDesktop desktop;
    QtSerialLine serial;
    DialerServices services;
    services.dialogs = &dialogs;
    services.desktop = &desktop;
    services.serial = &serial;
    services.helpFolder = helpFolder(QStringLiteral("ombrel"));
    services.later = dialerWindows();
    services.quit = [] { QCoreApplication::quit(); };

    // The login comes first; cancelling it ends the program, book untouched.
    {
        const SettingsFile settings;
        int enabled = 0;
        settings.ReadNumber(setting::PasswordEnabled, enabled);
        if (enabled == 1) {
            frmLogin login(settings, dialogs);
            if (login.exec() != QDialog::Accepted) return 0;
        }
    }

    auto* splash = new frmSplash;
    splash->show();
    QCoreApplication::processEvents();  // drawn before the book loads
    frmMain window(services);
    onSessionEnd([&window] { window.endSession(); });
    window.Form_Load();  // loaded hidden; the splash's "&OK" shows it
    QObject::connect(splash, &frmSplash::finished, &window, [&window] { window.show(); });
    return app.exec();
}
