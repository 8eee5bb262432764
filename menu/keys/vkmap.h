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

// A Linux input event code (KEY_*).
KeyVk vkFromEvdev(int code);

// The virtual key of one key event of a window: `key` is what its physical
// key means (the table above), `reportedKeysym` the keysym the event
// carries. On the keypad the reported keysym tells whether the key gave its
// digit or its navigation key (Num Lock, or Shift inverting it); a key the
// table does not know maps by the reported keysym alone.
int vkOfKeyEvent(KeyVk key, std::uint32_t reportedKeysym);
