#include "cddrives.h"
#include "linuxmci.h"

#include "menutestutil.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuCdDrives, ParsesTheKernelsDriveList) {
    const std::string twoDrives =
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
        "drive name:\t\tsr1\tsr0\n"
        "drive speed:\t\t24\t48\n"
        "Can close tray:\t\t1\t1\n";
    EXPECT_EQ(parseCdromInfo(twoDrives), (std::vector<std::string>{"/dev/sr1", "/dev/sr0"}));
    EXPECT_EQ(parseCdromInfo("CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\n"),
              std::vector<std::string>{});
    EXPECT_EQ(parseCdromInfo(""), std::vector<std::string>{});
    EXPECT_EQ(parseCdromInfo("drive name:\t../sda\tsr0\n"), (std::vector<std::string>{"/dev/sr0"}));

    ScratchFolder dir;
    spit(dir.file("info"), twoDrives);
    EXPECT_EQ(listCdDrives(dir.file("info")).size(), 2u);
    EXPECT_TRUE(listCdDrives(dir.file("missing")).empty());
}

// Commands and their answers on a machine whose CD list is empty: every
// path up to the ioctls runs for real.
TEST(MenuLinuxMci, InterpretsTheLaunchersCommands) {
    ScratchFolder dir;
    spit(dir.file("info"), "drive name:\t\n");
    LinuxMci mci(dir.file("info"));
    struct Case {
        const char* command;
        unsigned code;
    };
    const Case cases[] = {
        {"close all", kMciOk},
        {"", kMciMissingCommandString},
        {"play cd", kMciUnrecognizedCommand},
        {"set cd door open wait", kMciInvalidDeviceName},   // nothing open
        {"stop cd", kMciInvalidDeviceName},
        {"close cd", kMciInvalidDeviceName},
        {"open cdaudio alias cd wait shareable", kMciDeviceTypeRequired},  // no drive
        {"open  /nonexistent/sr9 type cdaudio alias cd wait shareable", kMciInvalidDeviceName},
        {"open  D:\\ type cdaudio alias cd wait shareable", kMciInvalidDeviceName},
        {"open  /dev/null type cdaudio alias cd wait shareable", kMciInvalidDeviceName},
        {"open /dev/null type waveaudio alias cd", kMciDeviceTypeRequired},
        {"open /dev/null type cdaudio alias cd bogus", kMciUnrecognizedKeyword},
    };
    for (const Case& c : cases) EXPECT_EQ(mci.sendString(c.command), c.code) << c.command;
    EXPECT_TRUE(mci.devicePath("cd").empty());
}

TEST(MenuLinuxMci, ErrorTextsSayWhatWentWrong) {
    ScratchFolder dir;
    spit(dir.file("info"), "drive name:\tnull\n");
    LinuxMci mci(dir.file("info"));
    // /dev/null is listed but is not a CD drive: no CD command ever reaches it.
    const unsigned code = mci.sendString("open cdaudio alias cd wait shareable");
    EXPECT_EQ(code, kMciInvalidDeviceName);
    EXPECT_NE(mci.errorString(code).find("/dev/null is not a CD drive."), std::string::npos);
    EXPECT_EQ(mci.errorString(code).rfind(mciErrorText(code), 0), 0u);
    EXPECT_EQ(mci.errorString(kMciHardware), mciErrorText(kMciHardware));
    EXPECT_NE(mciErrorText(12345).find("12345"), std::string::npos);
    for (unsigned c : {kMciInvalidDeviceName, kMciDeviceNotReady, kMciUnrecognizedCommand})
        EXPECT_FALSE(mciErrorText(c).empty());
}

}  // namespace
