// The keys held down, by physical code, turned into virtual-key words.
//
// A source records which physical codes (X keycodes, evdev KEY_* codes)
// are down and the Num Lock state; update() rebuilds the 256 key-state
// words from them, so word() is one array read. Several codes may share a
// virtual key (both Shift keys): the key is down while any of them is.
#pragma once

#include "vkmap.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <vector>

class HeldKeys {
public:
    static constexpr std::size_t kCodes = 768;   // evdev KEY_MAX + 1; X keycodes fit

    // What each physical code means; codes beyond the table mean nothing.
    void setTable(std::vector<KeyVk> byCode);
    void set(std::size_t code, bool down);
    void setAll(const std::bitset<kCodes>& down);
    void setNumLock(bool on);

    // Rebuilds the words after changes; cheap when nothing changed. True
    // when a word changed (a virtual key went down or up).
    bool update();
    // Whether any code with a virtual key is down (as of the last update).
    bool anyDown() const { return anyDown_; }

    short word(int vk) const { return words_[static_cast<unsigned>(vk) & 0xFF]; }

private:
    std::vector<KeyVk> table_;
    std::bitset<kCodes> down_;
    bool numLock_ = false;
    bool dirty_ = true;
    bool anyDown_ = false;
    std::array<short, 256> words_{};
};
