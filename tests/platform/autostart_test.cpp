#include "autostart.h"
#include "safefile.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

TEST(Autostart, TheEntryEnableMakesIsTheOneDisableRemoves) {
    ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_FALSE(autostart::isEnabled("Orvane"));
    ASSERT_TRUE(autostart::enable("Orvane", "/opt/My Apps/bin/time", "Keeps the clock right"));
    EXPECT_EQ(autostart::entryPath("Orvane"), (dir / "autostart" / "org.kelmar.Orvane.desktop").string());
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

// An entry an earlier version wrote as <name>.desktop keeps the program
// starting after the upgrade: it is read, taken over under the desktop id,
// and removed by switching the option off.
TEST(Autostart, AnEntryUnderTheOldNameIsTakenOver) {
    ScratchFolder scratch;
    const fs::path& dir = scratch.path();
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    fs::create_directories(dir / "autostart");
    const fs::path old = dir / "autostart" / "Vantrel.desktop";
    const fs::path now = dir / "autostart" / "org.kelmar.Vantrel.desktop";
    auto writeOld = [&] {
        ASSERT_TRUE(replaceFile(old.string(), autostart::desktopEntry("Vantrel", "/opt/bin/menu", {}, {}), {}).ok());
    };
    struct {
        const char* what;
        std::function<bool()> call;
        bool entryAfter;
    } rows[] = {
        {"adoptOldEntry", [] { return autostart::adoptOldEntry("Vantrel"); }, true},
        {"isEnabled", [] { return autostart::isEnabled("Vantrel"); }, true},
        {"programPath", [] { return autostart::programPath("Vantrel") == "/opt/bin/menu"; }, true},
        {"disable", [] { return autostart::disable("Vantrel"); }, false},
        {"enable", [] { return autostart::enable("Vantrel", "/opt/bin/menu", ""); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove(now);
        writeOld();
        EXPECT_TRUE(row.call());
        EXPECT_FALSE(fs::exists(old));   // never two entries
        EXPECT_EQ(fs::exists(now), row.entryAfter);
    }
    // A new entry is never overwritten by an old one.
    ASSERT_TRUE(autostart::enable("Vantrel", "/usr/bin/vantrel", ""));
    writeOld();
    EXPECT_EQ(autostart::programPath("Vantrel"), "/usr/bin/vantrel");
    // Other names keep theirs.
    EXPECT_EQ(autostart::entryFileName("Notes"), "Notes.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
}
