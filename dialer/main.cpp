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

#include <optional>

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

    std::optional<frmMain> window;
    bool ended = false;
    frmSplash splash;
    // Built while the splash shows, loaded hidden: the splash's "&OK" shows it.
    const auto build = [&]() -> QWidget& {
        window.emplace(services);
        app.endWith(*window);
        QObject::connect(&*window, &frmMain::ended, &*window, [&ended] { ended = true; });
        return *window;
    };
    showBehindSplash(splash, build, [&window] { window->Form_Load(); }, [&ended] { return ended; });
    return app.run();
}
