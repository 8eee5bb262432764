// Physical keys to the virtual-key codes the poll asks about.
#include "vkmap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

namespace {

// Every code the combination vocabulary polls.
std::set<int> polledCodes() {
    std::set<int> codes = {vk::Shift, vk::Control, vk::Menu, vk::Return, vk::Insert, vk::Delete,
                           vk::Multiply, vk::Add, vk::Subtract, vk::Decimal, vk::Divide};
    for (int c = vk::Space; c <= vk::Down; ++c) codes.insert(c);
    for (int c = 0x70; c <= 0x7B; ++c) codes.insert(c);
    for (int c = '0'; c <= '9'; ++c) codes.insert(c);
    for (int c = 'A'; c <= 'Z'; ++c) codes.insert(c);
    for (int c = 0x60; c <= 0x69; ++c) codes.insert(c);
    return codes;
}

TEST(VkMap, Keysyms) {
    struct Case { std::uint32_t keysym; int vk; } cases[] = {
        {0xffbe, 0x70}, {0xffc9, 0x7B},                    // F1, F12
        {'a', 'A'}, {'z', 'Z'}, {'S', 'S'}, {'0', '0'}, {'9', '9'},
        {' ', vk::Space}, {0xff0d, vk::Return}, {0xff8d, vk::Return},   // Return, KP_Enter
        {0xff55, vk::Prior}, {0xff56, vk::Next}, {0xff57, vk::End}, {0xff50, vk::Home},
        {0xff51, vk::Left}, {0xff52, vk::Up}, {0xff53, vk::Right}, {0xff54, vk::Down},
        {0xff63, vk::Insert}, {0xffff, vk::Delete},
        {0xffe1, vk::Shift}, {0xffe2, vk::Shift}, {0xffe3, vk::Control}, {0xffe4, vk::Control},
        {0xffe9, vk::Menu}, {0xffea, vk::Menu},
        {0xffb0, 0x60}, {0xffb7, 0x67}, {0xffb9, 0x69},   // KP_0, KP_7, KP_9
        {0xffaa, vk::Multiply}, {0xffab, vk::Add}, {0xffad, vk::Subtract},
        {0xffae, vk::Decimal}, {0xffaf, vk::Divide},
        {0xfe03, 0},                                      // ISO_Level3_Shift (AltGr) is not Alt
        {'&', 0}, {0, 0}, {0x1008ff13, 0},                // punctuation, none, a media key
    };
    for (const Case& c : cases) EXPECT_EQ(vkFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(VkMap, KeycodeLevels) {
    struct Case { std::uint32_t level0, level1; KeyVk expected; } cases[] = {
        {0xff95, 0xffb7, {vk::Home, 0x67}},            // KP_Home / KP_7
        {0xff9e, 0xffb0, {vk::Insert, 0x60}},          // KP_Insert / KP_0
        {0xff9f, 0xffae, {vk::Delete, vk::Decimal}},   // KP_Delete / KP_Decimal
        {0xff9f, 0xffac, {vk::Delete, vk::Decimal}},   // KP_Delete / KP_Separator (German)
        {'a', 'A', {'A', 'A'}},
        {'&', '1', {'1', '1'}},                        // French digit row
        {0xffbe, 0, {0x70, 0x70}},
        {0xffab, 0xffab, {vk::Add, vk::Add}},
        {0x1008ff13, 0, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vkFromKeysyms(c.level0, c.level1), c.expected) << std::hex << c.level0 << "/" << c.level1;
}

TEST(VkMap, EvdevCodes) {
    struct Case { int code; KeyVk expected; } cases[] = {
        {KEY_A, {'A', 'A'}}, {KEY_S, {'S', 'S'}}, {KEY_Q, {'Q', 'Q'}}, {KEY_P, {'P', 'P'}},
        {KEY_L, {'L', 'L'}}, {KEY_Z, {'Z', 'Z'}}, {KEY_M, {'M', 'M'}}, {KEY_N, {'N', 'N'}},
        {KEY_1, {'1', '1'}}, {KEY_9, {'9', '9'}}, {KEY_0, {'0', '0'}},
        {KEY_F1, {0x70, 0x70}}, {KEY_F10, {0x79, 0x79}}, {KEY_F11, {0x7A, 0x7A}}, {KEY_F12, {0x7B, 0x7B}},
        {KEY_LEFTSHIFT, {vk::Shift, vk::Shift}}, {KEY_RIGHTSHIFT, {vk::Shift, vk::Shift}},
        {KEY_LEFTCTRL, {vk::Control, vk::Control}}, {KEY_RIGHTCTRL, {vk::Control, vk::Control}},
        {KEY_LEFTALT, {vk::Menu, vk::Menu}},
        {KEY_KP7, {vk::Home, 0x67}}, {KEY_KP0, {vk::Insert, 0x60}}, {KEY_KP5, {0x0C, 0x65}},
        {KEY_KPDOT, {vk::Delete, vk::Decimal}}, {KEY_KPENTER, {vk::Return, vk::Return}},
        {KEY_KPSLASH, {vk::Divide, vk::Divide}}, {KEY_KPASTERISK, {vk::Multiply, vk::Multiply}},
        {KEY_PAGEDOWN, {vk::Next, vk::Next}}, {KEY_DELETE, {vk::Delete, vk::Delete}},
        {KEY_RESERVED, {}}, {KEY_MAX, {}}, {-1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(vkFromEvdev(c.code), c.expected) << c.code;
}

// Each code the poll queries can be produced by some key.
TEST(VkMap, EveryPolledCodeIsReachable) {
    std::set<int> fromEvdev, fromKeysyms;
    for (int code = 0; code <= KEY_MAX; ++code) {
        fromEvdev.insert(vkFromEvdev(code).plain);
        fromEvdev.insert(vkFromEvdev(code).numLock);
    }
    for (std::uint32_t ks = 0; ks <= 0xffff; ++ks) fromKeysyms.insert(vkFromKeysym(ks));
    for (int code : polledCodes()) {
        EXPECT_TRUE(fromEvdev.count(code)) << "evdev lacks " << std::hex << code;
        EXPECT_TRUE(fromKeysyms.count(code)) << "X11 lacks " << std::hex << code;
    }
}

}  // namespace

namespace {

TEST(VkMap, KeyEventsReadTheKeypadByNumLockAlone) {
    const KeyVk kp7 = vkFromKeysyms(0xff95, 0xffb7);    // KP_Home / KP_7
    const KeyVk kpPoint = vkFromKeysyms(0xff9f, 0xffac);  // KP_Delete / KP_Separator (German)
    // Whatever level Shift made the keypad report, Num Lock decides.
    struct Case { KeyVk key; std::uint32_t reported; bool numLock; int vk; } cases[] = {
        {kp7, 0xff95, false, vk::Home},
        {kp7, 0xffb7, false, vk::Home},
        {kp7, 0xffb7, true, vk::Numpad0 + 7},
        {kp7, 0xff95, true, vk::Numpad0 + 7},
        {kpPoint, 0xffac, true, vk::Decimal},          // the point key is VK_DECIMAL whatever it prints
        {kpPoint, 0xff9f, true, vk::Decimal},
        {kpPoint, 0xff9f, false, vk::Delete},
        {keypadKeyOfKeysym(0xffb1), 0xff9c, false, vk::End},   // keypad 1 by its keysym alone
        {vkFromKeysyms('1', '!'), '!', true, '1'},     // Shift+1 is the key 1
        {vkFromKeysyms('k', 'K'), 'K', false, 'K'},
        {KeyVk{}, 0xffc2, false, vk::F1 + 4},          // unknown to the table: the reported keysym
        {KeyVk{}, '&', false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vkOfKeyEvent(c.key, c.reported, c.numLock), c.vk) << std::hex << c.reported << " " << c.numLock;
    EXPECT_EQ(keypadKeyOfKeysym(0xffb7), kp7);
    EXPECT_EQ(keypadKeyOfKeysym(0xff95), kp7);
    EXPECT_EQ(keypadKeyOfKeysym('7'), KeyVk{});
    EXPECT_TRUE(isKeypadDigitKeysym(0xffb7));
    EXPECT_FALSE(isKeypadDigitKeysym(0xff95));
}

}  // namespace
