// Physical keys to Windows virtual-key codes.
//
// X11 keys map by the keysyms their keycode carries, so the letters and
// digits follow the user's layout; evdev codes are positions and map as
// on a US keyboard. Keypad keys map by what the keypad reports: with Num
// Lock on its digits are VK_NUMPAD0-9 and its point VK_DECIMAL, with Num
// Lock off the same keys are Home, Up, PageUp, ..., Insert and Delete.
// Both Shift keys are VK_SHIFT, both Ctrl keys VK_CONTROL, both Alt keys
// VK_MENU; AltGr (ISO_Level3_Shift) is a layout shift, not Alt, so typing
// "@" on a German keyboard never looks like an Alt combination. evdev
// cannot tell AltGr from Alt (the kernel knows no layout): there the right
// Alt key is Alt, as on a US keyboard under Windows.
//
// 0 means "no virtual key".
#pragma once

#include <cstdint>

namespace vk {
constexpr int Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12;
constexpr int Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr int Insert = 0x2D, Delete = 0x2E;
constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Separator = 0x6C;
constexpr int Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F, F1 = 0x70;
}  // namespace vk

// The virtual keys of one physical key: `plain` while Num Lock is off,
// `numLock` while it is on (the two differ only on the keypad).
struct KeyVk {
    std::uint8_t plain = 0;
    std::uint8_t numLock = 0;
    bool operator==(const KeyVk&) const = default;
};

// One keysym.
int vkFromKeysym(std::uint32_t keysym);

// An X keycode whose first group holds `level0` (unshifted) and `level1`
// (shifted, or Num Lock on the keypad) keysyms; 0 for an empty level.
KeyVk vkFromKeysyms(std::uint32_t level0, std::uint32_t level1);

// The keypad key that can report `keysym` (KP_7 or KP_Home: keypad 7);
// no virtual key for a keysym of no keypad digit or point.
KeyVk keypadKeyOfKeysym(std::uint32_t keysym);

// A Linux input event code (KEY_*).
KeyVk vkFromEvdev(int code);

// The keypad rule, one for the key-state sources and capture alike: a
// keypad key is its digit (or VK_DECIMAL) while Num Lock is on and its
// navigation key while it is off. Shift does not turn that round (X and
// Windows make Shift report the other level; the combination vocabulary
// instead never pairs Shift with a keypad digit or point), so a key held
// reads the same in a capture box as it does to the poll.
inline int vkWithNumLock(KeyVk key, bool numLock) { return numLock ? key.numLock : key.plain; }

// The virtual key of one key event of a window: `key` is what its physical
// key means (the table above), `numLock` whether Num Lock was on as the
// event tells; a key the table does not know maps by the reported keysym.
int vkOfKeyEvent(KeyVk key, std::uint32_t reportedKeysym, bool numLock);

// Whether `keysym` is a keypad digit or point (what a keypad key reports
// while Num Lock is on, Shift aside).
bool isKeypadDigitKeysym(std::uint32_t keysym);
