// The server's connection elements: element 0 is the listener, elements
// 1 .. 100 carry accepted connections. A request takes the lowest free
// element; when all 100 are busy it gets none and is refused.
#pragma once

#include <bitset>

class ServerSlots {
public:
    static constexpr int kCount = 100;

    // The lowest free element (1 .. 100), now busy; 0 when all are busy.
    int take();
    // Frees an element; out-of-range or free elements are ignored.
    void release(int element);

    bool inUse(int element) const;
    int busyCount() const { return static_cast<int>(busy_.count()); }

private:
    std::bitset<kCount + 1> busy_;  // bit 0 (the listener) stays clear
};
