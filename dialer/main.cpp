// Ombrel, the address book and phone dialer.
#include "desktop.h"
#include "dialerwindows.h"
#include "dialogs.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "help.h"
#include "programmain.h"
#include "serial.h"

int main(int argc, char** argv) {
    Program app(argc, argv, {QStringLiteral("Ombrel"), QStringLiteral("org.kelmar.Ombrel"), QStringLiteral(":/dialer/ombrel.png")});

    QtDialogs dialogs;
    LinuxDesktop desktop;
    QtSerialLine serial;
    DialerServices services{.dialogs = dialogs, .desktop = desktop, .serial = &serial,
                            .helpFolder = helpFolder(QStringLiteral("ombrel")), .later = dialerWindows()};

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

    frmMain window(services);
    app.endWith(window);
    bool ended = false;
    QObject::connect(&window, &frmMain::ended, &window, [&ended] { ended = true; });
    frmSplash splash;
    // Loaded hidden: the splash's "&OK" shows it.
    showBehindSplash(splash, window, [&window] { window.Form_Load(); }, [&ended] { return ended; });
    return app.run();
}
