#include "x11keystate.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdlib>

std::unique_ptr<X11KeyState> X11KeyState::open(const char* displayName, std::string* whyNot) {
    const char* shown = displayName ? displayName : std::getenv("DISPLAY");
    auto fail = [&](std::string why) {
        if (whyNot) *whyNot = std::move(why);
        return nullptr;
    };
    if (!shown || !*shown) return fail("no X11 display is set ($DISPLAY is empty)");
    Display* display = XOpenDisplay(displayName);
    if (!display) return fail(std::string("the X11 display \"") + shown + "\" cannot be opened");
    std::unique_ptr<X11KeyState> source(new X11KeyState(display));
    if (!source->selectEvents())
        return fail(std::string("the X11 display \"") + shown +
                    "\" has no XInput2 extension (version 2.0 or later)");
    source->loadKeymap();
    source->readNumLock();
    source->resync();
    source->held_.update();
    return source;
}

X11KeyState::X11KeyState(_XDisplay* display) : display_(display) {}

X11KeyState::~X11KeyState() { XCloseDisplay(display_); }

std::string X11KeyState::describe() const { return std::string("XInput2 on ") + DisplayString(display_); }

bool X11KeyState::selectEvents() {
    int event = 0, error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) return false;
    // Ask for 2.2: from 2.1 on, raw events reach us even while another
    // client grabs the keyboard.
    int major = 2, minor = 2;
    if (XIQueryVersion(display_, &major, &minor) != Success || major < 2) return false;

    unsigned char keys[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(keys, XI_RawKeyPress);
    XISetMask(keys, XI_RawKeyRelease);
    unsigned char devices[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(devices, XI_HierarchyChanged);
    XIEventMask masks[] = {{XIAllMasterDevices, sizeof keys, keys},
                           {XIAllDevices, sizeof devices, devices}};
    XISelectEvents(display_, DefaultRootWindow(display_), masks, 2);

    int xkbOpcode = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &xkbOpcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
        const unsigned long maps = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display_, XkbUseCoreKbd, maps, maps);
        XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask,
                              XkbModifierLockMask);
    } else {
        xkbEventBase_ = -1;
    }
    XFlush(display_);
    return true;
}

namespace {
KeyVk levelsVk(const KeySym* level, int perCode) {
    const KeySym level0 = perCode > 0 ? level[0] : NoSymbol;
    const KeySym level1 = perCode > 1 ? level[1] : NoSymbol;
    return vkFromKeysyms(static_cast<std::uint32_t>(level0), static_cast<std::uint32_t>(level1));
}
}  // namespace

KeyVk x11KeycodeVk(_XDisplay* display, unsigned keycode) {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    if (static_cast<int>(keycode) < minCode || static_cast<int>(keycode) > maxCode) return {};
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &perCode);
    if (!syms) return {};
    const KeyVk key = levelsVk(syms, perCode);
    XFree(syms);
    return key;
}

unsigned x11NumLockMask(_XDisplay* display) { return XkbKeysymToModifiers(display, XK_Num_Lock); }

void X11KeyState::loadKeymap() {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display_, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode),
                                       maxCode - minCode + 1, &perCode);
    std::vector<KeyVk> table(static_cast<std::size_t>(maxCode) + 1);
    if (syms) {
        for (int code = minCode; code <= maxCode; ++code) {
            const KeySym* level = syms + static_cast<std::ptrdiff_t>(code - minCode) * perCode;
            table[static_cast<std::size_t>(code)] = levelsVk(level, perCode);
        }
        XFree(syms);
    }
    held_.setTable(std::move(table));
    numLockMask_ = xkbEventBase_ >= 0 ? x11NumLockMask(display_) : 0;
}

void X11KeyState::readNumLock() {
    XkbStateRec state{};
    if (xkbEventBase_ >= 0 && XkbGetState(display_, XkbUseCoreKbd, &state) == Success)
        held_.setNumLock((state.locked_mods & numLockMask_) != 0);
}

void X11KeyState::resync() {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::bitset<HeldKeys::kCodes> down;
    for (std::size_t code = 0; code < 256; ++code)
        if ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1) down.set(code);
    held_.setAll(down);
    sinceResync_ = 0;
    lastResync_ = std::chrono::steady_clock::now();
    ++resyncs_;
}

bool X11KeyState::handleEvent() {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_) {
        if (!XGetEventData(display_, &event.xcookie)) return false;
        bool due = false;
        switch (event.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease: {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            held_.set(static_cast<std::size_t>(raw->detail), event.xcookie.evtype == XI_RawKeyPress);
            ++keyEvents_;
            break;
        }
        case XI_HierarchyChanged:
            due = true;   // a keyboard that went away took its releases with it
            break;
        }
        XFreeEventData(display_, &event.xcookie);
        return due;
    }
    if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
        const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbStateNotify) {
            held_.setNumLock((xkb.state.locked_mods & numLockMask_) != 0);
            return false;
        }
        keymapChanged_ = true;
        return true;
    }
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        keymapChanged_ = true;
        return true;
    }
    return false;
}

int X11KeyState::wakeDescriptor() const { return ConnectionNumber(display_); }

bool X11KeyState::refresh() {
    const auto now = std::chrono::steady_clock::now();
    const auto sinceLast = now - lastResync_;
    const bool periodic = ++sinceResync_ >= kResyncEvery || sinceLast >= kResyncPeriod;
    const bool overdue = sinceResync_ >= 2 * kResyncEvery || sinceLast >= 2 * kResyncPeriod;
    const long keyEventsBefore = keyEvents_;
    bool due = false;
    while (XPending(display_) > 0) due = handleEvent() || due;
    // A key event read now already tells the state the server would send
    // (the press that launches an entry, say); only a refresh that hears
    // nothing while a key is believed down asks the server. The periodic
    // read, too, waits for a refresh that hears no key (unless long
    // overdue): a round trip there would come between a press and the
    // command it starts, and behind whatever else the server is doing.
    // The poll's tick refreshes again right after the wake that read the
    // event: that refresh hears it too.
    if (keyEvents_ != keyEventsBefore) lastHeard_ = now;
    const bool heard = now - lastHeard_ < kHeardStands;
    due = due || (periodic && (!heard || overdue));
    if (keymapChanged_) {
        // One reload however many notifications a layout switch sends.
        keymapChanged_ = false;
        loadKeymap();
        readNumLock();
    }
    bool changed = held_.update();
    if (due || (held_.anyDown() && !heard)) {
        resync();
        // Events read in while waiting for the keymap are older than it and
        // already in it; taking them in now leaves nothing queued behind a
        // socket that will not turn readable for them again.
        while (XQLength(display_) > 0) handleEvent();
        changed = held_.update() || changed;
    }
    return changed;
}
