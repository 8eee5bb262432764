// A key-state source the test presses keys on.
#pragma once

#include "keystate.h"

#include <array>
#include <initializer_list>

class FakeKeyState : public KeyStateSource {
public:
    mutable long queries = 0;   // how many keyState() calls were made
    // Presses and releases arrive as key events when `announces` is set,
    // as a source fed through the event loop reports them.
    bool announces = false;

    void press(std::initializer_list<int> vks) {
        for (int vk : vks) down_[vk & 0xFF] = true;
        changed();
    }
    void release(std::initializer_list<int> vks) {
        for (int vk : vks) down_[vk & 0xFF] = false;
        changed();
    }
    void releaseAll() {
        down_.fill(false);
        changed();
    }
    bool refresh() override {
        const bool was = changed_;
        changed_ = false;
        return was;
    }
    short keyState(int vk) const override {
        ++queries;
        return down_[vk & 0xFF] ? static_cast<short>(0x8000) : 0;
    }
    bool anyDown() const override {
        for (bool down : down_)
            if (down) return true;
        return false;
    }
    bool announcesKeyEvents() const override { return announces; }

private:
    void changed() {
        changed_ = true;
        if (announces) keyEventArrived();
    }

    std::array<bool, 256> down_{};
    bool changed_ = false;
};
