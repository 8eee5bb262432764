// Whole-desktop key state for the launcher's poll, in the Windows
// virtual-key codes of the combination vocabulary.
//
// A source keeps a down-set fed by the platform's key events; refresh()
// takes in the events that arrived since the last call (the poll calls it
// once at the start of each tick) and keyState() answers from the set, so
// one query costs a table look-up.
#pragma once

#include <memory>
#include <string>

class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    virtual void refresh() {}
    // Bit 15 (0x8000) set while virtual key `vk` (0..255) is down.
    virtual short keyState(int vk) const = 0;
    // False only when no key at all is down (as of the last refresh), so
    // every keyState() would read 0. A source that cannot tell says true.
    virtual bool anyDown() const { return true; }
    // A descriptor that turns readable when the source has news (a key went
    // down or up), so a poll with nothing held can sleep until then; -1
    // when the source cannot tell now, and must be asked every tick.
    virtual int wakeDescriptor() const { return -1; }
};

// The source that works on this desktop: X11 (XInput2 raw key events, no
// grab) when a display is reachable, else evdev keyboards under
// /dev/input. In a Wayland session evdev comes first, because X11 there
// sees only the keys typed into X programs. nullptr when neither works;
// `whyNot` then says why hotkeys cannot work and what the user can do
// about it.
std::unique_ptr<KeyStateSource> openKeyStateSource(std::string* whyNot);

// The same, with the places to look spelled out (tests).
struct KeySourcePlaces {
    const char* display = nullptr;   // nullptr: $DISPLAY
    std::string inputDir = "/dev/input";
    std::string sysInputDir = "/sys/class/input";
    bool wayland = false;
};
std::unique_ptr<KeyStateSource> openKeyStateSource(const KeySourcePlaces& places, std::string* whyNot);
