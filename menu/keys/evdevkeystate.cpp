#include "evdevkeystate.h"

#include <linux/input.h>

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

std::vector<KeyVk> evdevTable() {
    std::vector<KeyVk> table(HeldKeys::kCodes);
    for (std::size_t code = 0; code < table.size(); ++code) table[code] = vkFromEvdev(static_cast<int>(code));
    return table;
}

}  // namespace

std::unique_ptr<EvdevKeyState> EvdevKeyState::open(const std::string& devDir, const std::string& sysDir,
                                                   std::string* whyNot) {
    std::unique_ptr<EvdevKeyState> source(new EvdevKeyState(devDir, sysDir));
    KeyboardScan scan = scanKeyboards(devDir, sysDir);
    if (scan.readable.empty()) {
        if (whyNot) {
            if (scan.dirError != 0)
                *whyNot = devDir + " cannot be read (" + std::strerror(scan.dirError) + ")";
            else if (!scan.unreadable.empty())
                *whyNot = "the keyboards under " + devDir + " cannot be read (" +
                          std::strerror(scan.unreadableError) + ")";
            else
                *whyNot = "no keyboard was found under " + devDir;
        }
        return nullptr;
    }
    source->keyboards_ = std::move(scan.readable);
    for (const auto& keyboard : source->keyboards_) source->watch(keyboard);
    source->refresh();   // drops nodes that answer no key-state request
    if (source->keyboards_.empty()) {
        if (whyNot) *whyNot = "no keyboard was found under " + devDir;
        return nullptr;
    }
    return source;
}

EvdevKeyState::EvdevKeyState(std::string devDir, std::string sysDir)
    : devDir_(std::move(devDir)), sysDir_(std::move(sysDir)), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    held_.setTable(evdevTable());
}

void EvdevKeyState::watch(const KeyboardScan::Keyboard& keyboard) {
    // A closed keyboard leaves the set by itself.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = keyboard.fd.get();
    epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, keyboard.fd.get(), &event);
}

void EvdevKeyState::rescan() {
    std::vector<std::string> open;
    for (const auto& keyboard : keyboards_) open.push_back(keyboard.node);
    KeyboardScan scan = scanKeyboards(devDir_, sysDir_, open);
    for (auto& keyboard : scan.readable) {
        watch(keyboard);
        keyboards_.push_back(std::move(keyboard));
    }
}

bool EvdevKeyState::refresh() {
    if (++sinceRescan_ >= kRescanEvery) {
        sinceRescan_ = 0;
        rescan();
    }
    std::bitset<HeldKeys::kCodes> down;
    bool numLock = false;
    for (auto it = keyboards_.begin(); it != keyboards_.end();) {
        const int fd = it->fd.get();
        unsigned long keys[KEY_MAX / kBitsPerLong + 1] = {};
        unsigned long leds[LED_MAX / kBitsPerLong + 1] = {};
        if (ioctl(fd, EVIOCGKEY(sizeof keys), keys) < 0) {
            // Unplugged (ENODEV) or no longer an input device: let it go.
            it = keyboards_.erase(it);
            continue;
        }
        for (std::size_t code = 0; code < HeldKeys::kCodes; ++code)
            if (testBit(keys, code)) down.set(code);
        if (ioctl(fd, EVIOCGLED(sizeof leds), leds) >= 0 && testBit(leds, LED_NUML)) numLock = true;
        input_event events[64];
        while (::read(fd, events, sizeof events) > 0) {
        }
        ++it;
    }
    held_.setAll(down);
    held_.setNumLock(numLock);
    return held_.update();
}
