// Key state from the Linux input devices, for Wayland and the console.
//
// refresh() asks every keyboard for its current key bits (EVIOCGKEY) and
// Num Lock LED (EVIOCGLED) and ORs them, so nothing can be missed or left
// stuck: the kernel keeps the state, we only read it. Queued events are
// read and dropped so the device buffers stay empty; wakeDescriptor() (an
// epoll set of the keyboards) turns readable when any of them has events,
// so the poll can wait for the next one. A keyboard that goes
// away is closed; every kRescanEvery refreshes the folder is scanned for
// new ones (a keyboard plugged in is used within a few seconds).
// Letters map by position as on a US keyboard (the kernel knows no layout).
#pragma once

#include "evdevscan.h"
#include "heldkeys.h"
#include "keystate.h"

#include <memory>
#include <string>

class EvdevKeyState : public KeyStateSource {
public:
    static constexpr int kRescanEvery = 30;

    // nullptr when no keyboard under devDir can be read; `whyNot` says why.
    static std::unique_ptr<EvdevKeyState> open(const std::string& devDir, const std::string& sysDir,
                                               std::string* whyNot);

    bool refresh() override;
    short keyState(int vk) const override { return held_.word(vk); }
    bool anyDown() const override { return held_.anyDown(); }
    int wakeDescriptor() const override { return epoll_.get(); }
    std::string describe() const override { return "the keyboards under " + devDir_; }

    std::size_t keyboards() const { return keyboards_.size(); }

private:
    EvdevKeyState(std::string devDir, std::string sysDir);
    void rescan();
    void watch(const KeyboardScan::Keyboard& keyboard);

    std::string devDir_, sysDir_;
    std::vector<KeyboardScan::Keyboard> keyboards_;
    UniqueFd epoll_;
    int sinceRescan_ = 0;
    HeldKeys held_;
};
