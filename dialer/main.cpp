// Ombrel, the address book and phone dialer.
#include "desktop.h"
#include "dialogs.h"
#include "frmMain.h"
#include "help.h"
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
    DialerServices services;
    services.dialogs = &dialogs;
    services.desktop = &desktop;
    services.helpFolder = helpFolder(QStringLiteral("ombrel"));
    services.quit = [] { QCoreApplication::quit(); };

    frmMain window(services);
    onSessionEnd([&window] { window.endSession(); });
    window.Form_Load();
    window.show();
    return app.exec();
}
