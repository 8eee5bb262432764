#include "vkmap.h"

#include <linux/input-event-codes.h>

#include <string_view>

namespace {

// Keysym values are fixed by the X protocol; spelled out here so this file
// needs no X headers.
constexpr std::uint32_t XK_BackSpace = 0xff08, XK_Tab = 0xff09, XK_Return = 0xff0d;
constexpr std::uint32_t XK_Pause = 0xff13, XK_Scroll_Lock = 0xff14, XK_Escape = 0xff1b;
constexpr std::uint32_t XK_Home = 0xff50, XK_Left = 0xff51, XK_Up = 0xff52, XK_Right = 0xff53;
constexpr std::uint32_t XK_Down = 0xff54, XK_Prior = 0xff55, XK_Next = 0xff56, XK_End = 0xff57;
constexpr std::uint32_t XK_Print = 0xff61, XK_Insert = 0xff63, XK_Menu = 0xff67;
constexpr std::uint32_t XK_Num_Lock = 0xff7f, XK_KP_Enter = 0xff8d;
constexpr std::uint32_t XK_KP_Home = 0xff95, XK_KP_Left = 0xff96, XK_KP_Up = 0xff97;
constexpr std::uint32_t XK_KP_Right = 0xff98, XK_KP_Down = 0xff99, XK_KP_Prior = 0xff9a;
constexpr std::uint32_t XK_KP_Next = 0xff9b, XK_KP_End = 0xff9c, XK_KP_Begin = 0xff9d;
constexpr std::uint32_t XK_KP_Insert = 0xff9e, XK_KP_Delete = 0xff9f;
constexpr std::uint32_t XK_KP_Multiply = 0xffaa, XK_KP_Add = 0xffab, XK_KP_Separator = 0xffac;
constexpr std::uint32_t XK_KP_Subtract = 0xffad, XK_KP_Decimal = 0xffae, XK_KP_Divide = 0xffaf;
constexpr std::uint32_t XK_KP_0 = 0xffb0, XK_KP_9 = 0xffb9;
constexpr std::uint32_t XK_F1 = 0xffbe, XK_F24 = 0xffd5;
constexpr std::uint32_t XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2;
constexpr std::uint32_t XK_Control_L = 0xffe3, XK_Control_R = 0xffe4, XK_Caps_Lock = 0xffe5;
constexpr std::uint32_t XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea;
constexpr std::uint32_t XK_Super_L = 0xffeb, XK_Super_R = 0xffec, XK_Delete = 0xffff;

constexpr int VK_CLEAR = 0x0C;

bool isKeypadNavigation(std::uint32_t ks) { return ks >= XK_KP_Home && ks <= XK_KP_Delete; }
bool isKeypadDigitOrPoint(std::uint32_t ks) {
    return (ks >= XK_KP_0 && ks <= XK_KP_9) || ks == XK_KP_Decimal || ks == XK_KP_Separator;
}

KeyVk same(int v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)}; }
KeyVk keypad(int numLockOff, int numLockOn) {
    return {static_cast<std::uint8_t>(numLockOff), static_cast<std::uint8_t>(numLockOn)};
}

// The letter rows of a US keyboard, by evdev position.
int usLetter(int code) {
    static constexpr struct { int first; std::string_view keys; } rows[] = {
        {KEY_Q, "QWERTYUIOP"}, {KEY_A, "ASDFGHJKL"}, {KEY_Z, "ZXCVBNM"}};
    for (const auto& row : rows)
        if (code >= row.first && code < row.first + static_cast<int>(row.keys.size()))
            return row.keys[code - row.first];
    return 0;
}

}  // namespace

int vkFromKeysym(std::uint32_t ks) {
    if (ks >= 'a' && ks <= 'z') return static_cast<int>(ks - 'a' + 'A');
    if ((ks >= 'A' && ks <= 'Z') || (ks >= '0' && ks <= '9')) return static_cast<int>(ks);
    if (ks >= XK_F1 && ks <= XK_F24) return vk::F1 + static_cast<int>(ks - XK_F1);
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return vk::Numpad0 + static_cast<int>(ks - XK_KP_0);
    switch (ks) {
    case ' ': return vk::Space;
    case XK_Return: case XK_KP_Enter: return vk::Return;
    case XK_Shift_L: case XK_Shift_R: return vk::Shift;
    case XK_Control_L: case XK_Control_R: return vk::Control;
    case XK_Alt_L: case XK_Alt_R: return vk::Menu;
    case XK_Prior: case XK_KP_Prior: return vk::Prior;
    case XK_Next: case XK_KP_Next: return vk::Next;
    case XK_End: case XK_KP_End: return vk::End;
    case XK_Home: case XK_KP_Home: return vk::Home;
    case XK_Left: case XK_KP_Left: return vk::Left;
    case XK_Up: case XK_KP_Up: return vk::Up;
    case XK_Right: case XK_KP_Right: return vk::Right;
    case XK_Down: case XK_KP_Down: return vk::Down;
    case XK_Insert: case XK_KP_Insert: return vk::Insert;
    case XK_Delete: case XK_KP_Delete: return vk::Delete;
    case XK_KP_Begin: return VK_CLEAR;
    case XK_KP_Multiply: return vk::Multiply;
    case XK_KP_Add: return vk::Add;
    case XK_KP_Separator: return vk::Separator;
    case XK_KP_Subtract: return vk::Subtract;
    case XK_KP_Decimal: return vk::Decimal;
    case XK_KP_Divide: return vk::Divide;
    case XK_BackSpace: return 0x08;
    case XK_Tab: return 0x09;
    case XK_Pause: return 0x13;
    case XK_Caps_Lock: return 0x14;
    case XK_Escape: return 0x1B;
    case XK_Print: return 0x2C;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    case XK_Num_Lock: return 0x90;
    case XK_Scroll_Lock: return 0x91;
    default: return 0;
    }
}

KeyVk vkFromKeysyms(std::uint32_t level0, std::uint32_t level1) {
    // A keypad key: navigation unshifted, digit or point with Num Lock.
    // The point key is VK_DECIMAL whatever the layout prints on it.
    if (isKeypadNavigation(level0) && isKeypadDigitOrPoint(level1)) {
        int on = level0 == XK_KP_Delete ? vk::Decimal : vkFromKeysym(level1);
        return keypad(vkFromKeysym(level0), on);
    }
    // Layouts that put the digits on the shifted level (French) still
    // report the digit row as VK '0'-'9', as Windows does.
    int v = vkFromKeysym(level0);
    if (v == 0) v = vkFromKeysym(level1);
    return same(v);
}

KeyVk keypadKeyOfKeysym(std::uint32_t keysym) {
    // Navigation keysym and digit of each keypad key, 0 to 9, then the point.
    static constexpr std::uint32_t keys[][2] = {
        {XK_KP_Insert, XK_KP_0}, {XK_KP_End, XK_KP_0 + 1}, {XK_KP_Down, XK_KP_0 + 2},
        {XK_KP_Next, XK_KP_0 + 3}, {XK_KP_Left, XK_KP_0 + 4}, {XK_KP_Begin, XK_KP_0 + 5},
        {XK_KP_Right, XK_KP_0 + 6}, {XK_KP_Home, XK_KP_0 + 7}, {XK_KP_Up, XK_KP_0 + 8},
        {XK_KP_Prior, XK_KP_9}, {XK_KP_Delete, XK_KP_Decimal}};
    for (const auto& key : keys)
        if (keysym == key[0] || keysym == key[1]) return vkFromKeysyms(key[0], key[1]);
    return {};
}

KeyVk vkFromEvdev(int code) {
    if (int letter = usLetter(code)) return same(letter);
    switch (code) {
    case KEY_1: case KEY_2: case KEY_3: case KEY_4: case KEY_5:
    case KEY_6: case KEY_7: case KEY_8: case KEY_9:
        return same('1' + (code - KEY_1));
    case KEY_0: return same('0');
    case KEY_F1: case KEY_F2: case KEY_F3: case KEY_F4: case KEY_F5:
    case KEY_F6: case KEY_F7: case KEY_F8: case KEY_F9: case KEY_F10:
        return same(vk::F1 + (code - KEY_F1));
    case KEY_F11: return same(vk::F1 + 10);
    case KEY_F12: return same(vk::F1 + 11);
    case KEY_LEFTSHIFT: case KEY_RIGHTSHIFT: return same(vk::Shift);
    case KEY_LEFTCTRL: case KEY_RIGHTCTRL: return same(vk::Control);
    case KEY_LEFTALT: case KEY_RIGHTALT: return same(vk::Menu);
    case KEY_ENTER: case KEY_KPENTER: return same(vk::Return);
    case KEY_SPACE: return same(vk::Space);
    case KEY_PAGEUP: return same(vk::Prior);
    case KEY_PAGEDOWN: return same(vk::Next);
    case KEY_END: return same(vk::End);
    case KEY_HOME: return same(vk::Home);
    case KEY_LEFT: return same(vk::Left);
    case KEY_UP: return same(vk::Up);
    case KEY_RIGHT: return same(vk::Right);
    case KEY_DOWN: return same(vk::Down);
    case KEY_INSERT: return same(vk::Insert);
    case KEY_DELETE: return same(vk::Delete);
    case KEY_KP0: return keypad(vk::Insert, vk::Numpad0);
    case KEY_KP1: return keypad(vk::End, vk::Numpad0 + 1);
    case KEY_KP2: return keypad(vk::Down, vk::Numpad0 + 2);
    case KEY_KP3: return keypad(vk::Next, vk::Numpad0 + 3);
    case KEY_KP4: return keypad(vk::Left, vk::Numpad0 + 4);
    case KEY_KP5: return keypad(VK_CLEAR, vk::Numpad0 + 5);
    case KEY_KP6: return keypad(vk::Right, vk::Numpad0 + 6);
    case KEY_KP7: return keypad(vk::Home, vk::Numpad0 + 7);
    case KEY_KP8: return keypad(vk::Up, vk::Numpad0 + 8);
    case KEY_KP9: return keypad(vk::Prior, vk::Numpad0 + 9);
    case KEY_KPDOT: return keypad(vk::Delete, vk::Decimal);
    case KEY_KPASTERISK: return same(vk::Multiply);
    case KEY_KPPLUS: return same(vk::Add);
    case KEY_KPMINUS: return same(vk::Subtract);
    case KEY_KPSLASH: return same(vk::Divide);
    case KEY_KPCOMMA: return same(vk::Separator);
    case KEY_BACKSPACE: return same(0x08);
    case KEY_TAB: return same(0x09);
    case KEY_PAUSE: return same(0x13);
    case KEY_CAPSLOCK: return same(0x14);
    case KEY_ESC: return same(0x1B);
    case KEY_SYSRQ: return same(0x2C);
    case KEY_LEFTMETA: return same(0x5B);
    case KEY_RIGHTMETA: return same(0x5C);
    case KEY_COMPOSE: return same(0x5D);
    case KEY_NUMLOCK: return same(0x90);
    case KEY_SCROLLLOCK: return same(0x91);
    default: return {};
    }
}

int vkOfKeyEvent(KeyVk key, std::uint32_t reportedKeysym, bool numLock) {
    if (key.plain == 0 && key.numLock == 0) return vkFromKeysym(reportedKeysym);
    return vkWithNumLock(key, numLock);
}

bool isKeypadDigitKeysym(std::uint32_t keysym) { return isKeypadDigitOrPoint(keysym); }
