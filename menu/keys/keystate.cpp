#include "keystate.h"

#include "evdevkeystate.h"
#include "x11keystate.h"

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
    std::string x11Why, evdevWhy;
    auto evdev = [&]() { return EvdevKeyState::open(places.inputDir, places.sysInputDir, &evdevWhy); };
    if (places.wayland)
        if (auto source = evdev()) return source;
    if (auto source = X11KeyState::open(places.display, &x11Why)) return source;
    if (!places.wayland)
        if (auto source = evdev()) return source;
    if (whyNot)
        *whyNot = "Hotkeys cannot work: " + x11Why + ", and " + evdevWhy +
                  ".\n\nRun Vantrel in an X11 session, or add yourself to the input group: "
                  "sudo adduser " + userName() + " input, then log in again.";
    return nullptr;
}

std::unique_ptr<KeyStateSource> openKeyStateSource(std::string* whyNot) {
    KeySourcePlaces places;
    places.wayland = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    return openKeyStateSource(places, whyNot);
}
