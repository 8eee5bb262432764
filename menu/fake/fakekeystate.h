// A key-state source the test presses keys on.
#pragma once

#include "keystate.h"

#include <array>
#include <initializer_list>

class FakeKeyState : public KeyStateSource {
public:
    mutable long queries = 0;   // how many keyState() calls were made
    void press(std::initializer_list<int> vks) { for (int vk : vks) down_[vk & 0xFF] = true; }
    void releaseAll() { down_.fill(false); }
    short keyState(int vk) const override {
        ++queries;
        return down_[vk & 0xFF] ? static_cast<short>(0x8000) : 0;
    }
    bool anyDown() const override {
        for (bool down : down_)
            if (down) return true;
        return false;
    }

private:
    std::array<bool, 256> down_{};
};
