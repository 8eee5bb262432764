#include "hotkeysettings.h"

#include "menutestutil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MenuSettings, OptionValues) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{"True", true}, Case{"true", true}, Case{"TRUE", true}, Case{"-1", true},
                          Case{"1", true}, Case{"False", false}, Case{"0", false}, Case{"", false},
                          Case{"yes", false}, Case{"1x", false}})
        EXPECT_EQ(parseOption(c.value), c.on) << c.value;
}

TEST(MenuSettings, ReadsAndWritesTheDocumentedKeys) {
    ScratchFolder dir;
    const std::string path = dir.file("hotkey.INI");
    spit(path, "[Minimize]\r\nmessage2=True\r\nmessage4=garbage\r\n[cdrom]\r\nmessage15=2\r\nmessage13=/dev/sr0\r\n");
    HotkeySettings settings(path);
    EXPECT_TRUE(settings.option(kMinimizeAfterStartKey));
    EXPECT_FALSE(settings.option(kAutostartKey));  // missing
    EXPECT_FALSE(settings.option(kAutominKey));    // unreadable
    EXPECT_EQ(settings.cdSetup(), "2");
    EXPECT_EQ(settings.masterDrive(), "/dev/sr0");
    EXPECT_EQ(settings.otherDrive(), "");

    ASSERT_TRUE(settings.setOption(kAutominKey, true));
    ASSERT_TRUE(settings.setOption(kMinimizeAfterStartKey, false));
    EXPECT_TRUE(settings.option(kAutominKey));
    EXPECT_EQ(settings.read(kMinimizeSection, kMinimizeAfterStartKey), "False");
    EXPECT_EQ(settings.read(kMinimizeSection, kAutominKey), "True");
    // Values are cut to the 74 characters of the read buffer.
    settings.write(kCdromSection, kOtherDriveKey, std::string(100, 'd'));
    EXPECT_EQ(settings.otherDrive(), std::string(74, 'd'));
}

TEST(MenuSettings, DefaultFileLivesInTheKelmarFolder) {
    ScratchFolder dir;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    HotkeySettings settings;
    EXPECT_EQ(settings.path(), dir.file("Kelmar/hotkey.INI"));
    if (previous) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
