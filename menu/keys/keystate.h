// Whole-desktop key state for the launcher's poll, in the Windows
// virtual-key codes of the combination vocabulary.
//
// A source keeps a down-set fed by the platform's key events; refresh()
// takes in the events that arrived since the last call (the poll calls it
// once at the start of each tick) and keyState() answers from the set, so
// one query costs a table look-up.
//
// Key events: the poll ticks as soon as a key goes down or up, not only on
// its 100 ms beat, so a key pressed after its modifiers runs its entry at
// once. Every source reports such a change through one handler, set by
// the poll timer with setKeyEventHandler():
//  - a source fed through a descriptor (X11, evdev) offers it as
//    wakeDescriptor(); whoever watches it calls descriptorReadable() when
//    it turns readable, which refreshes and reports a change;
//  - a source fed through the program's own event loop (D-Bus signals)
//    updates its set there, calls keyEventArrived() itself and says so by
//    announcesKeyEvents().
// Only changes count: a repeat or an event that leaves the set as it was
// reports nothing, so a held combination repeats at the poll's beat.
#pragma once

#include "shortcuts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    // Takes in what arrived since the last call; true when a key went down
    // or up (or Num Lock changed) since then.
    virtual bool refresh() { return false; }
    // Bit 15 (0x8000) set while virtual key `vk` (0..255) is down.
    virtual short keyState(int vk) const = 0;
    // False only when no key at all is down (as of the last refresh), so
    // every keyState() would read 0. A source that cannot tell says true.
    virtual bool anyDown() const { return true; }
    // A descriptor that turns readable when the source has news (a key went
    // down or up), and that refresh() drains; -1 when it has none.
    virtual int wakeDescriptor() const { return -1; }
    // Whether every key event reaches the handler (through the descriptor
    // or from the source itself), so a poll with nothing held may sleep
    // until the next one.
    virtual bool announcesKeyEvents() const { return wakeDescriptor() >= 0; }

    // Who to tell that a key went down or up; empty: nobody.
    void setKeyEventHandler(std::function<void()> handler) { keyEvent_ = std::move(handler); }
    // The wake descriptor turned readable: take the news in, report a change.
    void descriptorReadable() {
        if (refresh()) keyEventArrived();
    }

    // Where the keys come from, for the log: "XInput2 on :0".
    virtual std::string describe() const { return {}; }

    // A desktop that grabs the combinations itself (the shortcuts portal)
    // must be told the catalogue's, again after every change; a source
    // that sees every key ignores them.
    virtual void bindShortcuts(const std::vector<Shortcut>&) {}
    // What such a desktop says back: its answer to each binding, that the
    // source has stopped working (`why`, one line), and that it works again
    // (the desktop's service came back and took the shortcuts anew).
    struct DesktopListener {
        std::function<void(const std::vector<ShortcutAnswer>&)> answered;
        std::function<void(const std::string& why)> lost;
        std::function<void()> back;
    };
    virtual void setDesktopListener(DesktopListener) {}
    // After `lost`: whether the source waits for its desktop to come back
    // (and then says `back`), so keeping it is worth more than nothing.
    virtual bool waitsForDesktop() const { return false; }

protected:
    void keyEventArrived() const {
        if (keyEvent_) keyEvent_();
    }

private:
    std::function<void()> keyEvent_;
};

// The source that works on this desktop. In an X11 session: XInput2 raw
// key events (no grab), else the evdev keyboards under /dev/input. In a
// Wayland session, where X11 sees only the keys typed into X programs:
// the desktop's GlobalShortcuts portal when it has one, else evdev.
// nullptr when none works; `whyNot` then says in one line why hotkeys
// cannot work and what the user can do about it. The choice is logged.
std::unique_ptr<KeyStateSource> openKeyStateSource(std::string* whyNot);

// The same, with the places to look spelled out (tests).
struct KeySourcePlaces {
    const char* display = nullptr;   // nullptr: $DISPLAY
    std::string inputDir = "/dev/input";
    std::string sysInputDir = "/sys/class/input";
    bool wayland = false;
    // Opens the portal source, or says why not; empty: there is none.
    std::function<std::unique_ptr<KeyStateSource>(std::string* whyNot)> portal;
};
std::unique_ptr<KeyStateSource> openKeyStateSource(const KeySourcePlaces& places, std::string* whyNot);
