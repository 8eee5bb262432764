// Held physical codes to key-state words.
#include "heldkeys.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kShiftL = 1, kShiftR = 2, kKeypad7 = 3, kLetterA = 4;

HeldKeys keys() {
    HeldKeys held;
    std::vector<KeyVk> table(5);
    table[kShiftL] = {vk::Shift, vk::Shift};
    table[kShiftR] = {vk::Shift, vk::Shift};
    table[kKeypad7] = {vk::Home, vk::Numpad0 + 7};
    table[kLetterA] = {'A', 'A'};
    held.setTable(table);
    return held;
}

TEST(HeldKeys, TwoKeysOneVirtualKey) {
    HeldKeys held = keys();
    held.set(kShiftL, true);
    held.set(kShiftR, true);
    held.set(kShiftL, false);
    held.update();
    EXPECT_EQ(held.word(vk::Shift), static_cast<short>(0x8000));
    held.set(kShiftR, false);
    held.update();
    EXPECT_EQ(held.word(vk::Shift), 0);
    EXPECT_FALSE(held.anyDown());
}

TEST(HeldKeys, NumLockChangesTheKeypadWhileHeld) {
    HeldKeys held = keys();
    held.set(kKeypad7, true);
    held.update();
    EXPECT_NE(held.word(vk::Home), 0);
    EXPECT_EQ(held.word(vk::Numpad0 + 7), 0);
    held.setNumLock(true);
    held.update();
    EXPECT_EQ(held.word(vk::Home), 0);
    EXPECT_NE(held.word(vk::Numpad0 + 7), 0);
}

TEST(HeldKeys, UnknownCodesAndOddQueries) {
    HeldKeys held = keys();
    held.set(100, true);                 // beyond the table: no key
    held.set(HeldKeys::kCodes + 5, true);  // beyond any code: ignored
    held.update();
    EXPECT_FALSE(held.anyDown());
    for (int v = 0; v < 256; ++v) EXPECT_EQ(held.word(v), 0) << v;

    held.set(kLetterA, true);
    held.update();
    EXPECT_TRUE(held.anyDown());
    EXPECT_NE(held.word('A'), 0);
    EXPECT_NE(held.word('A' + 256), 0);  // only the low byte names the key
    EXPECT_EQ(held.word(-1), 0);
}

TEST(HeldKeys, SetAllReplacesTheSet) {
    HeldKeys held = keys();
    held.set(kLetterA, true);
    std::bitset<HeldKeys::kCodes> now;
    now.set(kShiftL);
    held.setAll(now);
    held.update();
    EXPECT_EQ(held.word('A'), 0);
    EXPECT_NE(held.word(vk::Shift), 0);
}

}  // namespace
