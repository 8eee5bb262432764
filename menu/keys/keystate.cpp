#include "keystate.h"

#include "evdevkeystate.h"
#include "portalkeystate.h"
#include "x11keystate.h"
#include "programname.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string userName() {
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_name;
    std::string user = env("USER");
    return user.empty() ? "$USER" : user;
}

}  // namespace

std::unique_ptr<KeyStateSource> openKeyStateSource(const KeySourcePlaces& places, std::string* whyNot) {
    std::string firstWhy, evdevWhy;
    auto evdev = [&]() { return EvdevKeyState::open(places.inputDir, places.sysInputDir, &evdevWhy); };
    const std::string inputGroup = "add yourself to the input group: sudo adduser " + userName() +
                                   " input, then log in again.";
    if (places.wayland) {
        if (places.portal) {
            if (auto source = places.portal(&firstWhy)) return source;
        } else {
            firstWhy = "the desktop offers no global shortcuts portal";
        }
        if (auto source = evdev()) return source;
        if (whyNot)
            *whyNot = "Hotkeys cannot work: " + firstWhy + ", and " + evdevWhy +
                      ". Use a desktop with the global shortcuts portal (KDE Plasma 5.27 or later, GNOME 48 or "
                      "later, Hyprland), or " + inputGroup;
        return nullptr;
    }
    if (auto source = X11KeyState::open(places.display, &firstWhy)) return source;
    if (auto source = evdev()) return source;
    if (whyNot)
        *whyNot = "Hotkeys cannot work: " + firstWhy + ", and " + evdevWhy + ". Run Vantrel in an X11 session, or " +
                  inputGroup;
    return nullptr;
}

std::unique_ptr<KeyStateSource> openKeyStateSource(std::string* whyNot) {
    KeySourcePlaces places;
    places.wayland = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    places.portal = [](std::string* why) -> std::unique_ptr<KeyStateSource> {
        // A connection of its own: the frontend takes the app id only from a
        // connection that has asked it nothing yet, and Qt's own portal
        // calls go through the shared one.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("vantrel-hotkeys"));
        return PortalKeyState::open(bus.isConnected() ? bus : QDBusConnection::sessionBus(), why);
    };
    std::string why;
    std::unique_ptr<KeyStateSource> source = openKeyStateSource(places, &why);
    if (source)
        std::fprintf(stderr, "%s: hotkeys from %s\n", programName(), source->describe().c_str());
    else
        std::fprintf(stderr, "%s: %s\n", programName(), why.c_str());
    if (whyNot) *whyNot = why;
    return source;
}
