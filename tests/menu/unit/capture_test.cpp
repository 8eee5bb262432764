#include "capture.h"
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr unsigned S = kShiftBit, C = kCtrlBit, A = kAltBit;

// Every code the vocabulary has a key for.
std::vector<int> vocabularyKeys() {
    std::vector<int> keys;
    for (int vk = 0; vk < 256; ++vk)
        if (!keyNamePart(vk).empty()) keys.push_back(vk);
    return keys;
}

TEST(MenuCapture, EveryNameIsInTheVocabularyAndEveryVocabularyNameCanBeCaptured) {
    ASSERT_EQ(vocabularyKeys().size(), 75u);
    std::set<std::string> produced;
    for (int vk : vocabularyKeys()) {
        for (unsigned mods = 0; mods < 8; ++mods) {
            const Captured name = captureKey(vk, mods);
            SCOPED_TRACE("vk " + std::to_string(vk) + " modifiers " + std::to_string(mods));
            if (name.display.empty()) {
                EXPECT_TRUE(name.lowerTail.empty());
                continue;
            }
            EXPECT_TRUE(isCaptureName(name.display)) << name.display;
            EXPECT_EQ(name.lowerTail, lowerTail(name.display));
            produced.insert(name.display);
        }
    }
    const auto& vocabulary = captureVocabulary();
    EXPECT_EQ(produced, std::set<std::string>(vocabulary.begin(), vocabulary.end()));
}

TEST(MenuCapture, KeysOutsideTheVocabularyGiveNoName) {
    // The modifiers themselves, Clear (keypad 5 without Num Lock), the
    // keypad separator, Tab, Escape, Backspace, the Windows keys, F13.
    for (int vk : {0x10, 0x11, 0x12, 0x0C, 0x6C, 0x09, 0x1B, 0x08, 0x5B, 0x7C, 0, -1, 256})
        for (unsigned mods = 0; mods < 8; ++mods)
            EXPECT_EQ(captureKey(vk, mods), Captured{}) << "vk " << vk << " modifiers " << mods;
}

TEST(MenuCapture, GroupsAndPrefixes) {
    struct Case {
        int vk;
        unsigned mods;
        const char* display;
        const char* lower;
    };
    const Case cases[] = {
        {0x70, C, "CTRL+F1", "Ctrl+f1"},
        {0x11, C, "", ""},                                    // Ctrl alone
        {0x41, 0, "ALT+A", "Alt+a"},                          // a standard key alone
        {0x7B, 0, "F12", "F12"},
        {0x53, S, "SHIFT+ S", "Shift+ s"},
        {0x53, S | C | A, "SHIFT+CTRL+ALT+ S", "Shift+ctrl+alt+ s"},
        {0x67, S, "", ""},                                    // keypad 7
        {0x67, C | A, "CTRL+ALT+NUM 7", "Ctrl+alt+num 7"},
        {0x67, 0, "ALT+NUM 7", "Alt+num 7"},
        {0x67, S | C | A, "CTRL+ALT+NUM 7", "Ctrl+alt+num 7"},
        {0x67, S | A, "ALT+NUM 7", "Alt+num 7"},
        {0x67, S | C, "CTRL+NUM 7", "Ctrl+num 7"},
        {0x6E, C | A, "CTRL+DECIMAL", "Ctrl+decimal"},
        {0x6E, S | C | A, "", ""},
        {0x6E, S, "", ""},
        {0x6E, 0, "ALT+DECIMAL", "Alt+decimal"},
        {0x2E, C | A, "CTRL+DELETE", "Ctrl+delete"},
        {0x2E, 0, "ALT+DELETE", "Alt+delete"},
        {0x2E, S | C | A, "SHIFT+CTRL+ALT+DELETE", "Shift+ctrl+alt+delete"},  // captured, never polled
        {0x74, 0, "F5", "F5"},
        {0x74, S | C | A, "SHIFT+CTRL+ALT+F5", "Shift+ctrl+alt+f5"},
        {0x4B, C | A, "CTRL+ALT+K", "Ctrl+alt+k"},
        {0x22, S | C, "SHIFT+CTRL+PAGEDOWN", "Shift+ctrl+pagedown"},
        {0x20, A, "ALT+SPACEBAR", "Alt+spacebar"},
        {0x6F, S | A, "SHIFT+ALT+DIVIDE", "Shift+alt+divide"},
        {0x0D, S, "SHIFT+ENTER", "Shift+enter"},
        {0x30, C, "CTRL+0", "Ctrl+0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captureKey(c.vk, c.mods), (Captured{c.display, c.lower})) << "vk " << c.vk << " modifiers " << c.mods;
    EXPECT_EQ(captureGroup(0x70), CaptureGroup::Function);
    EXPECT_EQ(captureGroup(0x2E), CaptureGroup::Delete);
    EXPECT_EQ(captureGroup(0x60), CaptureGroup::KeypadDigit);
    EXPECT_EQ(captureGroup(0x6E), CaptureGroup::Decimal);
    EXPECT_EQ(captureGroup(0x6A), CaptureGroup::Standard);
    EXPECT_EQ(captureGroup(0x10), CaptureGroup::None);
}

}  // namespace
