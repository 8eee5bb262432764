// Ombrel, the address book and phone dialer.
#include "desktop.h"
#include "dialogs.h"
#include "frmMain.h"
#include "help.h"
#include "programmain.h"

int main(int argc, char** argv) {
    Program app(argc, argv, {QStringLiteral("Ombrel"), QStringLiteral("ombrel"), QStringLiteral(":/dialer/ombrel.png")});

    QtDialogs dialogs;
    LinuxDesktop desktop;
    DialerServices services{.dialogs = dialogs, .desktop = desktop, .helpFolder = helpFolder(QStringLiteral("ombrel"))};

    frmMain window(services);
    app.endWith(window);
    window.Form_Load();
    return app.run(window);
}
