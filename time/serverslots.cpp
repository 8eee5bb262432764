#include "serverslots.h"

int ServerSlots::take() {
    for (int element = 1; element <= kCount; ++element) {
        if (!busy_[element]) {
            busy_[element] = true;
            return element;
        }
    }
    return 0;
}

void ServerSlots::release(int element) {
    if (element >= 1 && element <= kCount) busy_[element] = false;
}

bool ServerSlots::inUse(int element) const {
    return element >= 1 && element <= kCount && busy_[element];
}
