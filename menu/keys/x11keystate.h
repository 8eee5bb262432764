// Key state of an X11 desktop from XInput2 raw key events.
//
// The source has its own connection to the display and selects
// XI_RawKeyPress/XI_RawKeyRelease of all master devices on the root
// window. It grabs nothing, so every key still reaches the focused
// program. refresh() reads the events that are already queued, without
// blocking, and keyState() answers from the resulting down-set.
//
// When the set may be wrong it is read again from the server with
// XQueryKeymap (one round trip):
//  - at open, so keys already held count;
//  - on every refresh that reads no key event while any key is believed
//    down (a refresh that reads one, or follows one within kHeardStands,
//    has just heard the state). A release that never
//    arrives (a keyboard unplugged mid-press, a server older than XI 2.1
//    that sends raw events only to a grabbing client, two keyboards
//    holding the same key) would otherwise leave a key stuck, and a stuck
//    combination launches its entry ten times a second. Idle, the common
//    case, costs no round trip;
//  - after device hierarchy or keymap changes, and every kResyncEvery
//    refreshes or kResyncPeriod, whichever comes first, so a press missed
//    for the same reasons is found within about two seconds even while the
//    poll sleeps. That periodic read waits for the next refresh that reads
//    no key event (up to twice as long), so it never delays a launch.
// wakeDescriptor() is the connection's socket, readable when events arrive;
// refresh() leaves no event in Xlib's queue, so none waits behind it.
// Num Lock (for the keypad) follows Xkb state events.
#pragma once

#include "heldkeys.h"
#include "keystate.h"

#include <chrono>
#include <memory>
#include <string>

struct _XDisplay;

// What X keycode `keycode` means, read from the keyboard mapping of
// `display` by the rule the key-state source builds its table with.
KeyVk x11KeycodeVk(_XDisplay* display, unsigned keycode);

// The modifier bit Num Lock sets in the state of X events on `display`
// (0 when it has no Num Lock).
unsigned x11NumLockMask(_XDisplay* display);

class X11KeyState : public KeyStateSource {
public:
    static constexpr int kResyncEvery = 20;
    static constexpr std::chrono::milliseconds kResyncPeriod{2000};
    // How long a key event read stands for the server's state: the poll's
    // own refresh right after the wake that read it (the tick that may
    // launch) asks the server nothing. Half the poll's 100 ms beat, so a
    // lost release is still found by the next beat.
    static constexpr std::chrono::milliseconds kHeardStands{50};

    // Connects to `displayName` (nullptr: $DISPLAY). nullptr when the
    // display cannot be opened or lacks XInput2 2.0; `whyNot` says which.
    static std::unique_ptr<X11KeyState> open(const char* displayName, std::string* whyNot);
    ~X11KeyState() override;
    X11KeyState(const X11KeyState&) = delete;
    X11KeyState& operator=(const X11KeyState&) = delete;

    bool refresh() override;
    short keyState(int vk) const override { return held_.word(vk); }
    bool anyDown() const override { return held_.anyDown(); }
    int wakeDescriptor() const override;
    std::string describe() const override;

    // Round trips made to read the keyboard state again (for tests).
    long resyncs() const { return resyncs_; }

private:
    explicit X11KeyState(_XDisplay* display);
    bool selectEvents();
    void loadKeymap();
    void readNumLock();
    void resync();
    bool handleEvent();   // one queued event; true when a resync is due

    _XDisplay* display_;
    int xiOpcode_ = 0;
    int xkbEventBase_ = -1;
    unsigned numLockMask_ = 0;
    bool keymapChanged_ = false;
    int sinceResync_ = 0;
    std::chrono::steady_clock::time_point lastResync_;
    long resyncs_ = 0;
    long keyEvents_ = 0;  // raw key events read
    std::chrono::steady_clock::time_point lastHeard_;  // the last refresh that read one
    HeldKeys held_;
};
