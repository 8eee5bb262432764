#include "autostart.h"
#include "menutestutil.h"
#include "shortcutmod.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

using namespace shortcutmod;
namespace fs = std::filesystem;

namespace {

struct Shown {
    std::string title, text;
    Icon icon;
};

class ShortcutsTest : public ::testing::Test {
protected:
    ShortcutsTest()
        : places{folder.file("autostart"), folder.file("applications"), folder.file("desktop-directories"),
                 folder.file("menus"), folder.file("Desktop")},
          shortcuts(places, [this](const std::string& title, const std::string& text, Icon icon) {
              shown.push_back({title, text, icon});
          }) {}

    ScratchFolder folder;
    Places places;
    std::vector<Shown> shown;
    Shortcuts shortcuts;
};

}  // namespace

TEST_F(ShortcutsTest, CheckGroupNameFollowsTheShellRule) {
    const std::string invalid = "Error: Could not validate the Program Group name!";
    // A folder name holds at most 255 bytes here, so a long name that passes
    // the rule is refused by the folder's creation instead.
    const std::string failed = "Create Start Menu Group Failed!";
    struct Case {
        std::string group;
        bool result;
        std::string message;   // empty: none
    };
    const std::vector<Case> cases = {
        {"startup", true, ""},
        {"Games", true, ""},
        {"A group, with (brackets)", true, ""},       // only the old Program Manager refused these
        {std::string(31, 'g'), true, ""},
        {std::string(255, 'g'), true, ""},
        {std::string(259, 'g'), false, failed},
        {std::string(260, 'g'), false, invalid},
        {std::string(129, 'e') + "\xC3\xA9" + std::string(129, 'e'), false, failed},  // 259 characters
        {std::string(130, 'e') + "\xC3\xA9" + std::string(129, 'e'), false, invalid},  // 260 characters
        {"back\\slash", false, invalid}, {"sl/ash", false, invalid}, {"co:lon", false, invalid},
        {"aster*isk", false, invalid},   {"quest?ion", false, invalid}, {"dou\"ble", false, invalid},
        {"le<ss", false, invalid},       {"gre>ater", false, invalid},  {"verti|cal", false, invalid},
        // The desktop's own names skip the check and make nothing.
        {"..\\..\\DESKTOP", true, ""},
        {"  ..\\..\\desktop  ", true, ""},
        {"..\\..\\Desktop", true, ""},
        {"..", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group.substr(0, 40));
        shown.clear();
        EXPECT_EQ(shortcuts.CheckGroupName(c.group), c.result);
        if (!isDesktopName(c.group)) {
            EXPECT_EQ(validGroupName(c.group), c.message != invalid);
        }
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.message);
            EXPECT_EQ(shown[0].title, c.message == invalid ? "Error" : "Ouch!");
            EXPECT_EQ(shown[0].icon, c.message == invalid ? Icon::Question : Icon::Exclamation);
        }
        if (!isDesktopName(c.group)) {
            std::error_code tooLong;
            EXPECT_EQ(fs::is_directory(shortcuts.groupFolder(c.group), tooLong), c.result);
        }
    }
    EXPECT_FALSE(fs::exists(places.desktop));  // named, never made by the check
}

TEST_F(ShortcutsTest, StartupShortcutIsTheAutostartEntry) {
    ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    ASSERT_EQ(places.autostart, Places::standard("").autostart);
    shortcuts.MakeShortcut("startup", "Vantrel", "\"/opt/My Apps/bin/menu\"", "");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(shortcuts.linkPath("startup", "Vantrel"), autostart::entryPath("Vantrel"));
    // Quotes around the path go; the path keeps its case and has no ".exe".
    EXPECT_EQ(autostart::programPath("Vantrel"), "/opt/My Apps/bin/menu");
    const std::string entry = slurp(autostart::entryPath("Vantrel"));
    EXPECT_NE(entry.find("Name=Vantrel\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/My Apps/bin/menu\"\n"), std::string::npos);
    // Made again, it replaces the same file; switching off removes it.
    shortcuts.MakeShortcut("StartUp", "Vantrel", "/opt/My Apps/bin/menu", "--quiet now");
    EXPECT_NE(slurp(autostart::entryPath("Vantrel")).find("Exec=\"/opt/My Apps/bin/menu\" \"--quiet\" \"now\"\n"),
              std::string::npos);
    EXPECT_TRUE(autostart::disable("Vantrel"));
    EXPECT_FALSE(fs::exists(shortcuts.linkPath("startup", "Vantrel")));
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ShortcutsTest, OtherGroupsAreSubmenusOfTheApplicationMenu) {
    shortcuts.MakeShortcut("My Tools", "\" Editor \"", "/usr/bin/editor", "");
    shortcuts.MakeShortcut("My Tools", "Viewer", "/usr/bin/viewer", "");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(fs::exists(places.applications + "/My Tools/ Editor .desktop"));
    EXPECT_TRUE(fs::exists(places.applications + "/My Tools/Viewer.desktop"));
    ASSERT_EQ(std::distance(fs::directory_iterator(places.directories), fs::directory_iterator()), 1);
    EXPECT_NE(slurp(fs::directory_iterator(places.directories)->path()).find("Name=My Tools\n"), std::string::npos);
    ASSERT_EQ(std::distance(fs::directory_iterator(places.menus), fs::directory_iterator()), 1);
    const std::string menu = slurp(fs::directory_iterator(places.menus)->path());
    EXPECT_NE(menu.find("<Name>My Tools</Name>"), std::string::npos);
    EXPECT_NE(menu.find("<Filename>My Tools- Editor .desktop</Filename>"), std::string::npos);
    EXPECT_NE(menu.find("<Filename>My Tools-Viewer.desktop</Filename>"), std::string::npos);

    // The desktop: a launchable file in the desktop folder, made when missing.
    shortcuts.MakeShortcut(" ..\\..\\desktop ", "Viewer", "/usr/bin/viewer", "");
    struct stat info {};
    ASSERT_EQ(::stat((places.desktop + "/Viewer.desktop").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    shortcuts.MakeShortcut("..", "Top", "/usr/bin/top", "");
    EXPECT_TRUE(fs::exists(places.applications + "/Top.desktop"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ShortcutsTest, FailuresAreShownAndStop) {
    // A file where the group folder should be.
    fs::create_directories(places.applications);
    spit(places.applications + "/Taken", "x");
    shortcuts.MakeShortcut("Taken", "Vantrel", "/bin/menu", "");
    ASSERT_EQ(shown.size(), 1u);  // no shortcut is attempted
    EXPECT_EQ(shown[0].text, "Create Start Menu Group Failed!");
    EXPECT_EQ(shown[0].title, "Ouch!");
    EXPECT_EQ(shown[0].icon, Icon::Exclamation);

    shown.clear();
    for (const char* title : {"", "\"\"", "a/b", ".."}) shortcuts.MakeShortcut("Games", title, "/bin/x", "");
    ASSERT_EQ(shown.size(), 4u);
    for (const Shown& s : shown) EXPECT_EQ(s.text, "Create Shortcut Failed!");
    EXPECT_TRUE(fs::is_directory(places.applications + "/Games"));  // the group may already exist

    shown.clear();
    shortcuts.MakeShortcut("bad:name", "Vantrel", "/bin/menu", "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error: Could not validate the Program Group name!");
    EXPECT_TRUE(Shortcuts::UsesShellLinks());
    EXPECT_EQ(removeQuotes("  \"/a b/c\"  "), "/a b/c");
    EXPECT_EQ(removeQuotes("\"half"), "\"half");
}
