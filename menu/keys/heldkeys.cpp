#include "heldkeys.h"

#include <algorithm>
#include <utility>

void HeldKeys::setTable(std::vector<KeyVk> byCode) {
    table_ = std::move(byCode);
    dirty_ = true;
}

void HeldKeys::set(std::size_t code, bool down) {
    if (code >= kCodes || down_[code] == down) return;
    down_[code] = down;
    dirty_ = true;
}

void HeldKeys::setAll(const std::bitset<kCodes>& down) {
    if (down == down_) return;
    down_ = down;
    dirty_ = true;
}

void HeldKeys::setNumLock(bool on) {
    if (on == numLock_) return;
    numLock_ = on;
    dirty_ = true;
}

bool HeldKeys::update() {
    if (!dirty_) return false;
    dirty_ = false;
    const std::array<short, 256> before = words_;
    words_.fill(0);
    anyDown_ = false;
    const std::size_t n = down_.none() ? 0 : std::min(table_.size(), kCodes);
    for (std::size_t code = 0; code < n; ++code) {
        if (!down_[code]) continue;
        const int v = vkWithNumLock(table_[code], numLock_);
        if (v == 0) continue;
        words_[v] = static_cast<short>(0x8000);
        anyDown_ = true;
    }
    return words_ != before;
}
