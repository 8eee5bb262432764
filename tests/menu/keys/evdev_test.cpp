// Finding keyboards under /dev/input, and the evdev source on a real
// device when the kernel offers uinput to make one.
#include "evdevkeystate.h"
#include "evdevscan.h"
#include "keystate.h"
#include "scratch.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <linux/uinput.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Key capabilities as sysfs shows them: a PC keyboard ("AT Translated Set 2
// keyboard") and a power button.
const char* kKeyboardCaps = "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe";
const char* kPowerButtonCaps = "10000000000000 0";

class InputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(root / "dev");
        fs::create_directories(root / "sys");
    }

    // An event node, with sysfs capabilities unless `caps` is null.
    void node(const std::string& name, const char* caps) {
        std::ofstream(root / "dev" / name) << "";
        if (!caps) return;
        fs::create_directories(root / "sys" / name / "device" / "capabilities");
        std::ofstream(root / "sys" / name / "device" / "capabilities" / "key") << caps << "\n";
    }
    KeyboardScan scan() const { return scanKeyboards(dev(), (root / "sys").string()); }
    std::string dev() const { return (root / "dev").string(); }

    ScratchFolder scratch;
    fs::path root = scratch.path();
};

TEST(EvdevCapabilities, BitmapAndKeyboardTest) {
    const std::vector<bool> keyboard = parseCapabilityBitmap(kKeyboardCaps);
    ASSERT_EQ(keyboard.size(), 256u);
    EXPECT_FALSE(keyboard[0]);
    EXPECT_TRUE(keyboard[KEY_ESC]);
    EXPECT_TRUE(keyboard[KEY_F12]);
    EXPECT_TRUE(looksLikeKeyboard(keyboard));

    const std::vector<bool> power = parseCapabilityBitmap(kPowerButtonCaps);
    EXPECT_TRUE(power[KEY_POWER]);
    EXPECT_FALSE(looksLikeKeyboard(power));
    EXPECT_FALSE(looksLikeKeyboard(parseCapabilityBitmap("")));
}

TEST_F(InputFolder, FindsTheReadableKeyboards) {
    node("event0", kKeyboardCaps);
    node("event1", kPowerButtonCaps);
    node("event10", kKeyboardCaps);
    node("event2", nullptr);   // no sysfs entry, and not a real device
    node("mouse0", kKeyboardCaps);
    node("eventX", kKeyboardCaps);

    KeyboardScan found = scan();
    ASSERT_EQ(found.readable.size(), 2u);
    EXPECT_EQ(found.readable[0].node, dev() + "/event0");
    EXPECT_EQ(found.readable[1].node, dev() + "/event10");
    EXPECT_GE(found.readable[0].fd.get(), 0);
    EXPECT_TRUE(found.unreadable.empty());

    // Nodes already in use are not opened twice.
    found = scanKeyboards(dev(), (root / "sys").string(), {dev() + "/event0"});
    ASSERT_EQ(found.readable.size(), 1u);
    EXPECT_EQ(found.readable[0].node, dev() + "/event10");
}

TEST_F(InputFolder, FilesThatAreNoDevicesGiveNoSource) {
    node("event0", kKeyboardCaps);
    std::string why;
    EXPECT_FALSE(EvdevKeyState::open(dev(), (root / "sys").string(), &why));
    EXPECT_EQ(why, "no keyboard was found under " + dev());

    EXPECT_FALSE(EvdevKeyState::open((root / "missing").string(), (root / "sys").string(), &why));
    EXPECT_EQ(why, (root / "missing").string() + " cannot be read (No such file or directory)");
}

// A keyboard the user may not read is reported as such, so the message can
// name the input group. Root reads everything, so the scan then runs in a
// child that has become "nobody".
TEST_F(InputFolder, UnreadableKeyboardIsNamed) {
    node("event3", kKeyboardCaps);
    fs::permissions(root / "dev" / "event3", fs::perms::owner_read | fs::perms::owner_write);
    const bool root_user = geteuid() == 0;
    if (!root_user) fs::permissions(root / "dev" / "event3", fs::perms::none);

    auto check = [&]() -> bool {
        KeyboardScan found = scan();
        std::string why;
        auto source = EvdevKeyState::open(dev(), (root / "sys").string(), &why);
        return found.readable.empty() && found.unreadable.size() == 1 &&
               found.unreadable[0] == dev() + "/event3" && found.unreadableError == EACCES && !source &&
               why == "the keyboards under " + dev() + " cannot be read (Permission denied)";
    };
    if (!root_user) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: wrong scan result";
}

TEST_F(InputFolder, NeitherSourceExplainsWhatToDo) {
    KeySourcePlaces places;
    places.display = "";
    places.inputDir = dev();
    places.sysInputDir = (root / "sys").string();
    std::string why;
    EXPECT_FALSE(openKeyStateSource(places, &why));
    EXPECT_NE(why.find("Hotkeys cannot work: no X11 display is set ($DISPLAY is empty), and no keyboard "
                       "was found under " + dev() + "."), std::string::npos) << why;
    EXPECT_NE(why.find("Run Vantrel in an X11 session, or add yourself to the input group: sudo adduser "),
              std::string::npos) << why;
    EXPECT_NE(why.find(" input, then log in again."), std::string::npos) << why;

    places.display = ":32767";   // no server there
    EXPECT_FALSE(openKeyStateSource(places, &why));
    EXPECT_NE(why.find("the X11 display \":32767\" cannot be opened"), std::string::npos) << why;
}

// A virtual keyboard through uinput, read back through /dev/input.
TEST(EvdevDevice, VirtualKeyboardThroughUinput) {
    const int uinput = ::open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (uinput < 0) GTEST_SKIP() << "/dev/uinput cannot be opened (" << std::strerror(errno)
                                 << "); needs the uinput module and root";
    ioctl(uinput, UI_SET_EVBIT, EV_KEY);
    for (int code = KEY_ESC; code <= KEY_F12; ++code) ioctl(uinput, UI_SET_KEYBIT, code);
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "menu_keys test keyboard");
    ASSERT_EQ(ioctl(uinput, UI_DEV_SETUP, &setup), 0);
    ASSERT_EQ(ioctl(uinput, UI_DEV_CREATE), 0);
    auto sendKey = [&](int code, int value) {
        input_event events[2] = {};
        events[0].type = EV_KEY; events[0].code = static_cast<__u16>(code); events[0].value = value;
        events[1].type = EV_SYN; events[1].code = SYN_REPORT;
        ASSERT_EQ(::write(uinput, events, sizeof events), static_cast<ssize_t>(sizeof events));
    };
    auto eventually = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };

    std::unique_ptr<EvdevKeyState> source;
    std::string why;
    ASSERT_TRUE(eventually([&] { return (source = EvdevKeyState::open("/dev/input", "/sys/class/input", &why)) != nullptr; })) << why;
    sendKey(KEY_LEFTCTRL, 1);
    sendKey(KEY_N, 1);
    EXPECT_TRUE(eventually([&] {
        source->refresh();
        return (source->keyState(0x11) & 0x8000) && (source->keyState('N') & 0x8000);
    }));
    sendKey(KEY_N, 0);
    sendKey(KEY_LEFTCTRL, 0);
    EXPECT_TRUE(eventually([&] {
        source->refresh();
        return !(source->keyState('N') & 0x8000);
    }));
    ioctl(uinput, UI_DEV_DESTROY);
    ::close(uinput);
}

}  // namespace
