#include "vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace {

std::vector<std::string> displays() {
    std::vector<std::string> names;
    for (const PollRow& row : pollTable()) names.push_back(row.display);
    return names;
}

bool polled(const std::string& display) {
    const auto names = displays();
    return std::find(names.begin(), names.end(), display) != names.end();
}

TEST(MenuVocabulary, PollTableHasTheDocumentedSequence) {
    const auto names = displays();
    ASSERT_EQ(names.size(), 490u);
    const std::vector<std::string> first{"SHIFT+CTRL+ALT+F1", "SHIFT+ALT+F1", "SHIFT+CTRL+F1",
                                         "CTRL+ALT+F1",       "SHIFT+F1",     "CTRL+F1",
                                         "ALT+F1",            "F1",           "SHIFT+CTRL+ALT+F2"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9), first);
    const std::vector<std::string> last{"CTRL+DECIMAL", "ALT+DECIMAL", "SHIFT+CTRL+ALT+ENTER",
                                        "SHIFT+ALT+ENTER", "SHIFT+CTRL+ENTER", "CTRL+ALT+ENTER",
                                        "SHIFT+ENTER", "CTRL+ENTER", "ALT+ENTER"};
    EXPECT_EQ(std::vector<std::string>(names.end() - 9, names.end()), last);
}

TEST(MenuVocabulary, KeysFollowEachOtherInPollOrder) {
    // The first row of each key, with the count of rows it has.
    std::vector<std::pair<std::string, int>> groups;
    for (const PollRow& row : pollTable()) {
        const std::string part(keyNamePart(row.key));
        if (groups.empty() || groups.back().first != part) groups.push_back({part, 0});
        ++groups.back().second;
    }
    std::vector<std::string> order;
    for (int i = 1; i <= 12; ++i) order.push_back("F" + std::to_string(i));
    for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) order.push_back(d);
    for (char c = 'A'; c <= 'Z'; ++c) order.push_back(c == 'S' ? " S" : std::string(1, c));
    for (const char* k : {"SPACEBAR", "INSERT", "HOME", "PAGEUP", "PAGEDOWN", "END", "DELETE",
                          "DOWN", "UP", "LEFT", "RIGHT"})
        order.push_back(k);
    for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})
        order.push_back(std::string("NUM ") + n);
    for (const char* k : {"DIVIDE", "MULTIPLY", "SUBTRACT", "ADD", "DECIMAL", "ENTER"})
        order.push_back(k);

    ASSERT_EQ(groups.size(), order.size());
    int functionRows = 0, sevenRows = 0, keypadRows = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(groups[i].first, order[i]);
        const std::string& k = order[i];
        const int expected = k[0] == 'F' && k.size() >= 2 ? 8
                             : k == "DELETE"               ? 5
                             : k.rfind("NUM ", 0) == 0     ? 3
                             : k == "DECIMAL"              ? 2
                                                           : 7;
        EXPECT_EQ(groups[i].second, expected) << k;
        if (expected == 8) functionRows += 8;
        if (expected == 7) sevenRows += 7;
        if (expected == 3) keypadRows += 3;
    }
    EXPECT_EQ(functionRows, 96);
    EXPECT_EQ(sevenRows, 357);
    EXPECT_EQ(keypadRows, 30);
}

TEST(MenuVocabulary, RowsQueryModifiersThenKeyAndCost1295Queries) {
    int queries = 0;
    for (const PollRow& row : pollTable()) {
        std::vector<int> expected;
        if (row.modifiers & kShiftBit) expected.push_back(kVkShift);
        if (row.modifiers & kCtrlBit) expected.push_back(kVkControl);
        if (row.modifiers & kAltBit) expected.push_back(kVkMenu);
        expected.push_back(row.key);
        EXPECT_EQ(std::vector<int>(row.codes, row.codes + row.codeCount), expected) << row.display;
        queries += row.codeCount;
    }
    EXPECT_EQ(queries, 1295);
    const PollRow& ctrlAltN = *std::find_if(pollTable().begin(), pollTable().end(),
                                            [](const PollRow& r) { return r.display == "CTRL+ALT+N"; });
    EXPECT_EQ(std::vector<int>(ctrlAltN.codes, ctrlAltN.codes + 3), (std::vector<int>{0x11, 0x12, 0x4E}));
}

TEST(MenuVocabulary, ClosedSetRules) {
    EXPECT_TRUE(polled("CTRL+ALT+NUM 7"));
    EXPECT_TRUE(polled("ALT+ S"));
    EXPECT_TRUE(polled("SHIFT+CTRL+ALT+ S"));
    EXPECT_FALSE(polled("CTRL+ALT+DELETE"));
    EXPECT_FALSE(polled("SHIFT+CTRL+ALT+DELETE"));
    EXPECT_FALSE(polled("ALT+S"));
    EXPECT_FALSE(polled("A"));  // bare keys other than F1-F12 are no combination
    for (const PollRow& row : pollTable()) {
        const bool keypadDigitOrDecimal = (row.key >= 0x60 && row.key <= 0x69) || row.key == 0x6E;
        EXPECT_FALSE(keypadDigitOrDecimal && (row.modifiers & kShiftBit)) << row.display;
        EXPECT_FALSE(row.modifiers == 0 && !(row.key >= 0x70 && row.key <= 0x7B)) << row.display;
        EXPECT_EQ(row.padded.size(), kHotkeyWidth);
    }
    std::set<std::string> padded;
    for (const PollRow& row : pollTable()) padded.insert(row.padded);
    EXPECT_EQ(padded.size(), 490u);
}

TEST(MenuVocabulary, CaptureVocabularyAddsOnlyShiftCtrlAltDelete) {
    const auto& names = captureVocabulary();
    ASSERT_EQ(names.size(), 491u);
    EXPECT_EQ(names.back(), "SHIFT+CTRL+ALT+DELETE");
    EXPECT_TRUE(isCaptureName("SHIFT+CTRL+ALT+DELETE"));
    EXPECT_TRUE(isCaptureName("F1"));
    EXPECT_FALSE(isCaptureName("CTRL+ALT+DELETE"));
    EXPECT_FALSE(isCaptureName("SHIFT+NUM 1"));
    std::size_t longest = 0;
    for (const auto& n : names) longest = std::max(longest, n.size());
    EXPECT_EQ(longest, std::string("SHIFT+CTRL+ALT+PAGEDOWN").size());
}

TEST(MenuVocabulary, NameForms) {
    struct Case {
        unsigned mods;
        int vk;
        const char* display;
        const char* lower;
    };
    const Case cases[] = {
        {kShiftBit | kCtrlBit | kAltBit, 0x71, "SHIFT+CTRL+ALT+F2", "Shift+ctrl+alt+f2"},
        {kCtrlBit, 0x60, "CTRL+NUM 0", "Ctrl+num 0"},
        {kAltBit, 0x53, "ALT+ S", "Alt+ s"},
        {kShiftBit | kCtrlBit | kAltBit, 0x53, "SHIFT+CTRL+ALT+ S", "Shift+ctrl+alt+ s"},
        {0, 0x76, "F7", "F7"},
        {0, 0x79, "F10", "F10"},
        {kCtrlBit | kAltBit, 0x4E, "CTRL+ALT+N", "Ctrl+alt+n"},
        {kShiftBit, 0x22, "SHIFT+PAGEDOWN", "Shift+pagedown"},
        {kAltBit, 0x20, "ALT+SPACEBAR", "Alt+spacebar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayName(c.mods, c.vk), c.display);
        EXPECT_EQ(lowerTail(c.display), c.lower);
        EXPECT_EQ(paddedLowerTail(c.display), std::string(c.lower) + std::string(25 - std::string(c.lower).size(), ' '));
    }
    EXPECT_EQ(paddedLowerTail("SHIFT+CTRL+ALT+ S"), "Shift+ctrl+alt+ s        ");
    EXPECT_EQ(lowerTail("  CTRL+F1 "), "Ctrl+f1");
    EXPECT_EQ(lowerTail(""), "");
    EXPECT_NE(paddedLowerTail("F1"), paddedLowerTail("F10"));
    EXPECT_EQ(displayName(kAltBit, 0x10), "");  // the Shift key itself is no key of the vocabulary
    EXPECT_EQ(keyNamePart(0x2E), "DELETE");
    EXPECT_EQ(keyNamePart(0x6C), "");  // keypad separator is not in the vocabulary
}

}  // namespace
