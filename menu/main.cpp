// Vantrel, the hotkey launcher: one copy per user, the main window loaded
// with the real services, then the event loop until the window ends it.
#include "FM1.h"
#include "MBDModule.h"
#include "hotkeysettings.h"
#include "instance.h"
#include "linuxmci.h"
#include "desktop.h"
#include "frmhelp.h"
#include "help.h"
#include "session.h"

#include <QApplication>

namespace {
QString helpPage() {
    const QString folder = helpFolder(QStringLiteral("vantrel"));
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/index.html");
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vantrel"));
    app.setApplicationVersion(QStringLiteral("1.0"));
    // The window lives on while hidden in the tray; only its own exit ends the program.
    app.setQuitOnLastWindowClosed(false);

    SingleInstance instance(QStringLiteral("menu"));
    if (!instance.acquire()) return 0;

    DeluxeDialogs dialogs;
    LinuxDesktop desktop;
    LinuxMci mci;
    std::string whyNot;
    std::unique_ptr<KeyStateSource> keys = openKeyStateSource(&whyNot);

    // The splash shows while the main window loads; its timer's first tick
    // closes it and shows the main window.
    frmhelp splash(frmhelp::Role::Splash, desktop, dialogs);
    splash.show();
    QCoreApplication::processEvents();   // paints it before the load begins

    FM1 window({dialogs, desktop, mci, HotkeySettings().path(), std::move(keys), whyNot,
                QString::fromLatin1(kCatalogueFileName), QCoreApplication::applicationDirPath(),
                helpPage()});
    bool ended = false;
    QObject::connect(&window, &FM1::ended, &app, [&ended] {
        ended = true;
        QCoreApplication::quit();
    }, Qt::QueuedConnection);
    onSessionEnd([&window] { window.endSession(); });
    bool loaded = false, splashEnded = false;
    QObject::connect(&splash, &frmhelp::splashEnded, &window, [&] {
        splashEnded = true;
        if (loaded && !ended) window.show();
    });
    if (!window.Form_Load()) return 1;
    // The session may have ended while a start-up message was open.
    QCoreApplication::sendPostedEvents();
    if (ended) return 0;
    loaded = true;
    if (splashEnded) window.show();   // a start-up message outlasted the splash
    return app.exec();
}
