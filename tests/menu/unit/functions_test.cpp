#include "functions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(MenuFunctions, TableKeepsNamesOrderAndCommands) {
    const auto& table = builtinFunctions();
    ASSERT_EQ(table.size(), 23u);
    EXPECT_EQ(table.front().name, "Control Panel");
    EXPECT_EQ(table.front().windowsCommand, "rundll32 shell32,Control_RunDLL");
    EXPECT_EQ(table.front().showStyle, 1);
    EXPECT_EQ(table[8].name, "System Properties");
    EXPECT_EQ(table[8].windowsCommand, "rundll32 shell32,Control_RunDLL sysdm.cpl ");
    EXPECT_EQ(table[11].name, "Date and time Properties");
    EXPECT_EQ(table[11].windowsCommand, "rundll32 shell32,Control_RunDLL timedate.cpl , , 0 ");
    EXPECT_EQ(table[7].windowsCommand, "rundll32 shell32,Control_RunDLL mmsys.cpl @1");
    EXPECT_EQ(table[20].name, "Shutdown Windows");
    EXPECT_EQ(table[20].windowsCommand, "rundll32 shell32,SHExitWindowsEx 1");
    EXPECT_EQ(table[22].name, "Logoff User");
    EXPECT_EQ(table[22].windowsCommand, "rundll32 shell32,SHExitWindowsEx 0");
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_EQ(table[i].showStyle, 2) << table[i].name;
    // Commands 9 to 20 end in one blank, the others do not.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool blank = table[i].windowsCommand.back() == ' ';
        EXPECT_EQ(blank, i >= 8 && i <= 19) << table[i].name;
    }
}

TEST(MenuFunctions, EveryFunctionHasDistinctToolsOnThisDesktop) {
    for (const BuiltinFunction& f : builtinFunctions()) {
        EXPECT_FALSE(f.candidates.empty()) << f.name;
        std::set<std::string> programs;
        for (const ToolCommand& c : f.candidates) programs.insert(c.program);
        EXPECT_EQ(programs.size(), f.candidates.size()) << f.name;
    }
}

TEST(MenuFunctions, FoundByExactCaseSensitiveName) {
    ASSERT_NE(findBuiltinFunction("Control Panel"), nullptr);
    EXPECT_EQ(findBuiltinFunction("Control Panel")->name, "Control Panel");
    EXPECT_EQ(findBuiltinFunction("Control Panel" + std::string(27, ' ')), findBuiltinFunction("Control Panel"));
    EXPECT_EQ(findBuiltinFunction("control panel"), nullptr);
    EXPECT_EQ(findBuiltinFunction("Control"), nullptr);
    EXPECT_EQ(findBuiltinFunction(" Control Panel"), nullptr);
    EXPECT_EQ(findBuiltinFunction(""), nullptr);
    ASSERT_NE(findBuiltinFunction("TweakUI"), nullptr);
}

TEST(MenuFunctions, SessionEndingToolsAndSessionId) {
    const BuiltinFunction& logoff = *findBuiltinFunction("Logoff User");
    const ToolCommand command = resolveCandidate(logoff, "loginctl", "c7");
    EXPECT_EQ(command.program, "loginctl");
    EXPECT_EQ(command.arguments, (std::vector<std::string>{"terminate-session", "c7"}));
    const ToolCommand off = resolveCandidate(*findBuiltinFunction("Shutdown Windows"), "systemctl", "");
    EXPECT_EQ(off.arguments, (std::vector<std::string>{"poweroff"}));
    const ToolCommand reboot = resolveCandidate(*findBuiltinFunction("Restart Windows"), "systemctl", "");
    EXPECT_EQ(reboot.arguments, (std::vector<std::string>{"reboot"}));
    EXPECT_TRUE(resolveCandidate(logoff, "systemctl", "c7").program.empty());
}

}  // namespace
