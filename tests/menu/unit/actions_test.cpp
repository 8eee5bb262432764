#include "actions.h"

#include "fakedesktop.h"
#include "fakemci.h"
#include "functions.h"
#include "toolonpath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Exepath : ::testing::Test {
    FakeDesktop desktop;
    FakeMci mci;
    std::vector<std::string> shown;
    CdControl cd{mci, {[this](const std::string& t) { shown.push_back(t); }, {}}};
    Actions actions{desktop, cd, "/opt/vantrel"};

    void run(const CatalogueEntry& entry) {
        Catalogue catalogue;
        catalogue.entries().push_back(entry);
        actions.exepath(catalogue, 0);
    }
};

TEST_F(Exepath, KindOneOpensTheTargetFromTheLaunchersFolder) {
    run(makeEntry("Notes", "/home/u/notes.txt", "CTRL+ALT+N", kKindOpen));
    run(makeEntry("Site", "https://example.org/a b", "F2", kKindOpen));
    ASSERT_EQ(desktop.calls.size(), 2);
    EXPECT_EQ(desktop.calls[0].what, "open");
    EXPECT_EQ(desktop.calls[0].target, "/home/u/notes.txt");
    EXPECT_EQ(desktop.calls[0].workingFolder, "/opt/vantrel");
    EXPECT_EQ(desktop.calls[1].target, "https://example.org/a b");
    run(makeEntry("Nothing", "", "F3", kKindOpen));
    EXPECT_EQ(desktop.calls.size(), 2);
}

TEST_F(Exepath, FunctionsRunByExactName) {
    desktop.onPath = {"systemsettings", "xfce4-settings-manager"};
    run(makeEntry("Control Panel", "Control Panel", "F4", kKindFunction));
    ASSERT_EQ(desktop.calls.size(), 1);
    EXPECT_EQ(desktop.calls[0].what, "start");
    EXPECT_EQ(desktop.calls[0].target, "systemsettings");
    EXPECT_TRUE(desktop.calls[0].arguments.isEmpty());

    run(makeEntry("control panel", "control panel", "F4", kKindFunction));
    run(makeEntry("Not a function", "Not a function", "F4", kKindFunction));
    EXPECT_EQ(desktop.calls.size(), 1);
}

TEST_F(Exepath, FunctionWithoutAToolDoesNothing) {
    EXPECT_FALSE(actions.runBuiltinFunction("Display Properties"));
    EXPECT_TRUE(desktop.calls.isEmpty());
    desktop.onPath = {"gnome-control-center"};
    EXPECT_TRUE(actions.runBuiltinFunction("Display Properties"));
    EXPECT_EQ(desktop.calls[0].arguments, QStringList{"display"});
}

TEST_F(Exepath, LogoffEndsThisSession) {
    desktop.onPath = {"loginctl"};
    const char* previous = std::getenv("XDG_SESSION_ID");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_SESSION_ID", "42", 1);
    actions.runBuiltinFunction("Logoff User");
    if (previous) ::setenv("XDG_SESSION_ID", saved.c_str(), 1);
    else ::unsetenv("XDG_SESSION_ID");
    ASSERT_EQ(desktop.calls.size(), 1);
    EXPECT_EQ(desktop.calls[0].target, "loginctl");
    EXPECT_EQ(desktop.calls[0].arguments, (QStringList{"terminate-session", "42"}));
}

TEST_F(Exepath, CdKindsGoToTheDrive) {
    cd.setDrives("/dev/sr0", "/dev/sr1");
    for (std::int16_t kind : {3, 4, 5, 6})
        run(makeEntry("Cd", "/dev/sr0", "F5", kind));
    EXPECT_EQ(mci.commands, (std::vector<std::string>{"set cd door open wait", "set cd door closed wait",
                                                       "set cd door open", "set cd door closed"}));
    run(makeEntry("Master Drive Hotkey", "", "F6", kKindDriveSwitch));
    EXPECT_EQ(cd.currentDrive(), "/dev/sr1");
    EXPECT_EQ(shown, (std::vector<std::string>{"Current usable Cd is /dev/sr1"}));
}

TEST_F(Exepath, OtherKindsAndIndicesDoNothing) {
    desktop.onPath = {"gnome-control-center"};
    for (std::int16_t kind : {0, 7, 9, -1, 300})
        run(makeEntry("Control Panel", "/bin/true", "F7", kind));
    Catalogue catalogue;
    actions.exepath(catalogue, 0);
    actions.exepath(catalogue, -1);
    EXPECT_TRUE(desktop.calls.isEmpty());
    EXPECT_TRUE(mci.commands.empty());
}

// The real desktop: each of the 23 functions starts its tool, a program
// found on PATH (a scratch bin folder), with the tool's own arguments, and
// never a file of that name in the current folder.
TEST(ExepathOnThisDesktop, EveryFunctionStartsItsToolFoundOnPath) {
    ToolFolders tools;
    InFolder in(tools.work.toStdString());
    PathSetting path(tools.bin);
    const char* previous = std::getenv("XDG_SESSION_ID");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_SESSION_ID", "42", 1);
    LinuxDesktop desktop;
    FakeMci mci;
    CdControl cd{mci, {}};
    Actions actions{desktop, cd, tools.work};
    ASSERT_EQ(builtinFunctions().size(), 23u);
    for (const BuiltinFunction& function : builtinFunctions()) {
        SCOPED_TRACE(function.name);
        const ToolCommand& tool = function.candidates.front();
        const QString name = QString::fromStdString(tool.program);
        ASSERT_TRUE(tools.addTool(name));
        ASSERT_TRUE(tools.addDecoy(name));
        QFile::remove(tools.mark(name));
        actions.exepath(makeEntry(function.name, function.name, "F4", kKindFunction));
        QStringList expected{tools.bin + u'/' + name};
        for (const std::string& argument : resolveCandidate(function, tool.program, "42").arguments)
            expected << QString::fromStdString(argument);
        EXPECT_EQ(waitForMark(tools.mark(name)).join('|'), expected.join('|')) << "the tool was not started";
        EXPECT_FALSE(QFile::exists(tools.mark("work-" + name))) << "the current folder's file was run";
    }
    // A kind-1 entry whose target is a bare program name is the same start.
    ASSERT_TRUE(tools.addTool("kelmar-probe"));
    ASSERT_TRUE(tools.addDecoy("kelmar-probe"));
    actions.exepath(makeEntry("Probe", "kelmar-probe", "F5", kKindOpen));
    EXPECT_EQ(waitForMark(tools.mark("kelmar-probe")).join('|'), tools.bin + "/kelmar-probe");
    EXPECT_FALSE(QFile::exists(tools.mark("work-kelmar-probe")));
    if (previous) ::setenv("XDG_SESSION_ID", saved.c_str(), 1);
    else ::unsetenv("XDG_SESSION_ID");
}

}  // namespace
