#include "cdcontrol.h"

#include "catalogue.h"
#include "fakemci.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

struct CdFixture : ::testing::Test {
    FakeMci mci;
    Strings shown;
    int labelChanges = 0;
    CdControl cd{mci, {[this](const std::string& t) { shown.push_back(t); }, [this] { ++labelChanges; }}};
};

TEST_F(CdFixture, DoorKindsSendTheirCommands) {
    cd.doorOpenWait();
    cd.doorCloseWait();
    cd.doorOpen();
    cd.doorClose();
    EXPECT_EQ(mci.commands, (Strings{"set cd door open wait", "set cd door closed wait",
                                     "set cd door open", "set cd door closed"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(CdFixture, OnlyTheCommandSenderKindsShowErrors) {
    mci.failures["set cd door"] = kMciDeviceNotReady;
    cd.doorOpenWait();
    cd.doorCloseWait();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(cd.lastResult(), kMciDeviceNotReady);
    cd.doorOpen();
    cd.doorClose();
    EXPECT_EQ(shown, (Strings{"MCI error 276", "MCI error 276"}));
    EXPECT_EQ(cd.lastError(), kMciDeviceNotReady);
    EXPECT_FALSE(cd.sendCommand("set cd door open", false));
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(cd.sendCommand("stop cd", true));
}

TEST_F(CdFixture, DriveSwitchTwiceReturnsToTheFirstDrive) {
    cd.setDrives("/dev/sr0", "/dev/sr1");
    EXPECT_EQ(cd.currentDrive(), "/dev/sr0");
    cd.switchDrive();
    EXPECT_EQ(cd.currentDrive(), "/dev/sr1");
    cd.switchDrive();
    EXPECT_EQ(cd.currentDrive(), "/dev/sr0");
    EXPECT_EQ(shown, (Strings{"Current usable Cd is /dev/sr1", "Current usable Cd is /dev/sr0"}));
    const Strings reopen = [](const std::string& d) {
        return Strings{"stop cd", "close cd", "open  " + d + " type cdaudio alias cd wait shareable",
                       "set cd time format tmsf"};
    }("/dev/sr1");
    EXPECT_EQ(Strings(mci.commands.begin(), mci.commands.begin() + 4), reopen);
    EXPECT_EQ(mci.commands.size(), 8u);
    EXPECT_EQ(mci.commands[6], "open  /dev/sr0 type cdaudio alias cd wait shareable");
    EXPECT_GE(labelChanges, 3);
}

TEST_F(CdFixture, DriveSwitchFailuresAreSilentAndDoNotStopTheSequence) {
    mci.failures["stop cd"] = kMciDeviceNotReady;
    mci.failures["open"] = kMciInvalidDeviceName;
    cd.setDrives("/dev/sr0", "/dev/sr1");
    cd.switchDrive();
    EXPECT_EQ(mci.commands.size(), 4u);
    EXPECT_EQ(cd.lastResult(), kMciOk);  // the last command's code
    EXPECT_EQ(shown, (Strings{"Current usable Cd is /dev/sr1"}));
}

TEST_F(CdFixture, StartUpByCdSetup) {
    struct Case {
        std::string setup;
        Strings commands;
    };
    const Case cases[] = {
        {"", {}},
        {"0", {}},
        {"2", {"close all", "open cdaudio alias cd wait shareable", "set cd time format tmsf wait"}},
        {"1", {"stop cd", "close cd", "open  /dev/sr1 type cdaudio alias cd wait shareable",
               "set cd time format tmsf"}},
    };
    for (const Case& c : cases) {
        FakeMci device;
        CdControl control(device, {});
        EXPECT_TRUE(control.startOneDrive(c.setup));
        control.setDrives("/dev/sr1", "/dev/sr2");
        control.startTwoDrives(c.setup);
        EXPECT_EQ(device.commands, c.commands) << c.setup;
        EXPECT_EQ(control.masterDrive(), "/dev/sr1");
        EXPECT_EQ(control.otherDrive(), "/dev/sr2");
        EXPECT_EQ(control.currentDrive(), "/dev/sr1");
    }
}

TEST_F(CdFixture, OneDriveThatCannotOpenShowsTheErrorAndEndsTheProgram) {
    mci.failures["open cdaudio"] = kMciCannotLoadDriver;
    EXPECT_FALSE(cd.startOneDrive("2"));
    EXPECT_EQ(shown, (Strings{"MCI error 266"}));
    EXPECT_EQ(mci.commands, (Strings{"close all", "open cdaudio alias cd wait shareable"}));
}

TEST_F(CdFixture, TwoDriveStartFailureIsSilent) {
    mci.failures["open"] = kMciInvalidDeviceName;
    cd.setDrives("/dev/sr0", "/dev/sr1");
    cd.startTwoDrives("1");
    EXPECT_TRUE(shown.empty());
    cd.closeAll();
    EXPECT_EQ(mci.commands.back(), "close all");
}

TEST(MenuCdLabels, ShownOnlyWithAKindThreeEntry) {
    Catalogue catalogue;
    EXPECT_FALSE(CdControl::labelsShown(catalogue));
    catalogue.entries().push_back(makeEntry("Close Cd Rom", "/dev/sr0", "F3", kKindCdCloseWait));
    catalogue.entries().push_back(makeEntry("Open Cd Rom", "/dev/sr0", "F2", kKindCdOpen));
    EXPECT_FALSE(CdControl::labelsShown(catalogue));
    catalogue.entries().push_back(makeEntry("Open Cd Rom", "/dev/sr0", "F4", kKindCdOpenWait));
    EXPECT_TRUE(CdControl::labelsShown(catalogue));
    EXPECT_STREQ(kMasterDriveCaption, "Master Cd Drive is");
    EXPECT_STREQ(kCurrentDriveCaption, "Current Usable CD ");
}

}  // namespace
