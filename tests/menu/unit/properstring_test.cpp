#include "properstring.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuProperString, Table) {
    struct Case {
        const char* in;
        const char* proper;   // ProperString and ProperString2
        const char* proper3;
    };
    const Case cases[] = {
        {"", "", ""},
        {"   ", "   ", "   "},                                        // blanks only: unchanged
        {"  my PDF reader  ", "My pdf reader", "My PDF reader"},
        {"C:\\Program Files\\Tool.EXE", "C:\\program files\\tool.exe", "C:\\Program Files\\Tool.EXE"},
        {"Ctrl+alt+k", "Ctrl+alt+k", "Ctrl+alt+k"},
        {"shift+ s", "Shift+ s", "Shift+ s"},
        {"élan VITAL", "Élan vital", "Élan VITAL"},                  // Windows-1252 letters change case
        {"ÿSTÜCK ŠŒŽ", "Ÿstück šœž", "ŸSTÜCK ŠŒŽ"},
        {"×÷ ÀB", "×÷ àb", "×÷ ÀB"},                                  // × and ÷ are no letters
        {"1st Place", "1st place", "1st Place"},
        {"\tnotes", "\tnotes", "\tnotes"},                            // only blanks are trimmed
        {"日本 Notes", "日本 notes", "日本 Notes"},                   // other scripts keep their case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProperString(c.in), c.proper) << c.in;
        EXPECT_EQ(ProperString2(c.in), c.proper) << c.in;
        EXPECT_EQ(ProperString3(c.in), c.proper3) << c.in;
    }
}

TEST(MenuProperString, BrokenUtf8IsCopiedByteForByte) {
    const std::string broken = "a\xC3 \xFF" "B";
    EXPECT_EQ(ProperString(broken), "A\xC3 \xFF" "b");
    EXPECT_EQ(ProperString3(broken), "A\xC3 \xFF" "B");
}

}  // namespace
