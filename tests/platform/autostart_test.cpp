#include "autostart.h"
#include "safefile.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(Autostart, TheEntryEnableMakesIsTheOneDisableRemoves) {
    ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_FALSE(autostart::isEnabled("Orvane"));
    ASSERT_TRUE(autostart::enable("Orvane", "/opt/My Apps/bin/time", "Keeps the clock right"));
    EXPECT_EQ(autostart::entryPath("Orvane"), (dir / "autostart" / "Orvane.desktop").string());
    std::string entry;
    ASSERT_TRUE(readFile(autostart::entryPath("Orvane"), entry).ok());
    // The path keeps its case and stays one argument.
    EXPECT_NE(entry.find("Exec=\"/opt/My Apps/bin/time\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    EXPECT_TRUE(autostart::isEnabled("Orvane"));
    EXPECT_EQ(autostart::programPath("Orvane"), "/opt/My Apps/bin/time");
    // Characters the entry format quotes or escapes come back as they were.
    const std::string odd = "/home/a\"b/100% $HOME/`x`\\y/time";
    ASSERT_TRUE(autostart::enable("Odd", odd, ""));
    EXPECT_EQ(autostart::programPath("Odd"), odd);
    EXPECT_FALSE(autostart::programPath("Missing").has_value());
    EXPECT_TRUE(autostart::disable("Orvane"));
    EXPECT_FALSE(autostart::isEnabled("Orvane"));
    EXPECT_TRUE(autostart::disable("Orvane"));  // already off
    ::unsetenv("XDG_CONFIG_HOME");
}
