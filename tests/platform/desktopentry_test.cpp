#include "desktopentry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecOfTheDesktopEntryGroupOnly) {
    const struct {
        const char* what;
        const char* text;
        const char* exec;
    } rows[] = {
        {"plain", "[Desktop Entry]\nName=P\nExec=probe --x %U\n", "probe --x %U"},
        {"blanks and CR around it", "[Desktop Entry]\r\nExec = \"/opt/a b/run\" %f \r\n", "\"/opt/a b/run\" %f"},
        {"a localised key is not it", "[Desktop Entry]\nExec[de]=other\nExec=probe\n", "probe"},
        {"an action's Exec is not it", "[Desktop Action new]\nExec=other\n[Desktop Entry]\nName=P\n", ""},
        {"the entry's group ends at the next", "[Desktop Entry]\nName=P\n[Desktop Action a]\nExec=other\n", ""},
        {"no trailing line break", "[Desktop Entry]\nExec=probe", "probe"},
        {"a key that only begins like it", "[Desktop Entry]\nExecutable=other\nTryExec=x\n", ""},
        {"nothing", "", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(desktopEntryExec(row.text), row.exec) << row.what;
}
