// Vantrel, the hotkey launcher: one copy per user, the main window loaded
// with the real services, then the event loop until the window ends it.
#include "FM1.h"
#include "MBDModule.h"
#include "desktop.h"
#include "frmhelp.h"
#include "help.h"
#include "hotkeysettings.h"
#include "linuxmci.h"
#include "programmain.h"

namespace {
QString helpPage() {
    const QString folder = helpFolder(QStringLiteral("vantrel"));
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/index.html");
}
}  // namespace

int main(int argc, char** argv) {
    Program app(argc, argv, {QStringLiteral("Vantrel"), QStringLiteral("org.kelmar.Vantrel"), QStringLiteral(":/vantrel.png")});
    if (app.anotherCopyRuns(QStringLiteral("menu"))) return 0;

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

    LauncherServices services{dialogs, desktop, mci, HotkeySettings().path(), std::move(keys), whyNot,
                              QString::fromLatin1(kCatalogueFileName), QCoreApplication::applicationDirPath(),
                              helpPage()};
    // Only the portal can stop working; what is left then is evdev.
    services.keysFallback = [](std::string* why) -> std::unique_ptr<KeyStateSource> {
        KeySourcePlaces places;
        places.wayland = true;
        places.portal = [](std::string* portalWhy) -> std::unique_ptr<KeyStateSource> {
            *portalWhy = "the desktop's shortcuts portal has gone";
            return nullptr;
        };
        return openKeyStateSource(places, why);
    };
    FM1 window(std::move(services));
    app.endWith(window);
    bool loaded = false, splashEnded = false;
    QObject::connect(&splash, &frmhelp::splashEnded, &window, [&] {
        splashEnded = true;
        if (loaded && !app.hasEnded()) window.show();
    });
    if (!window.Form_Load()) return 1;
    loaded = true;
    if (splashEnded && !app.hasEnded()) window.show();   // a start-up message outlasted the splash
    return app.run();
}
