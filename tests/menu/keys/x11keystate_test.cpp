// The X11 source against a real X server: keys pressed with xdotool (XTEST)
// must show up through XInput2 exactly as the poll will query them.
#include <gtest/gtest.h>

#include "keystate.h"
#include "vkmap.h"
#include "fakekeystate.h"
#include "x11keystate.h"
#include "xvfb.h"

// After gtest: Xlib's None and Bool macros would break its templates.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

bool down(const KeyStateSource& source, int code) { return (source.keyState(code) & 0x8000) != 0; }

class X11KeyStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new Xvfb; }
    static void TearDownTestSuite() { delete server; server = nullptr; }

    void SetUp() override {
        if (!server->running()) GTEST_SKIP() << server->error();
    }
    void TearDown() override {
        // Leave nothing held for the next test.
        if (server->running()) server->xdotool("keyup shift ctrl alt n m F9 KP_7 KP_Home");
    }

    std::unique_ptr<X11KeyState> open() {
        std::string why;
        auto source = X11KeyState::open(server->display().c_str(), &why);
        EXPECT_TRUE(source) << why;
        return source;
    }

    // Refreshes until `condition` holds; the server answers in
    // milliseconds, the generous limit only guards a loaded machine.
    static bool eventually(KeyStateSource& source, const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            source.refresh();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // xdotool may exit before the server has run its requests: waits until
    // another client sees `keysym`'s key in the wanted state.
    static bool serverSees(KeySym keysym, bool wanted) {
        Display* probe = XOpenDisplay(server->display().c_str());
        if (!probe) return false;
        const KeyCode code = XKeysymToKeycode(probe, keysym);
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            char keys[32] = {};
            XQueryKeymap(probe, keys);
            seen = ((keys[code / 8] >> (code % 8)) & 1) == wanted;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(probe);
        return seen;
    }

    static Xvfb* server;
};
Xvfb* X11KeyStateTest::server = nullptr;

TEST_F(X11KeyStateTest, CombinationDownThenUp) {
    auto source = open();
    ASSERT_TRUE(source);
    ASSERT_TRUE(server->xdotool("keydown ctrl+alt+n"));
    EXPECT_TRUE(eventually(*source, [&] { return down(*source, 'N'); }));
    EXPECT_TRUE(down(*source, vk::Control));
    EXPECT_TRUE(down(*source, vk::Menu));
    EXPECT_FALSE(down(*source, vk::Shift));
    EXPECT_FALSE(down(*source, 'M'));
    EXPECT_EQ(source->keyState('N'), static_cast<short>(0x8000));

    ASSERT_TRUE(server->xdotool("keyup ctrl+alt+n"));
    EXPECT_TRUE(eventually(*source, [&] {
        return !down(*source, 'N') && !down(*source, vk::Control) && !down(*source, vk::Menu);
    }));
}

TEST_F(X11KeyStateTest, FunctionKeyAlone) {
    auto source = open();
    ASSERT_TRUE(source);
    ASSERT_TRUE(server->xdotool("keydown F9"));
    EXPECT_TRUE(eventually(*source, [&] { return down(*source, vk::F1 + 8); }));
    EXPECT_FALSE(down(*source, vk::F1 + 9));
    EXPECT_FALSE(down(*source, vk::Control));
    ASSERT_TRUE(server->xdotool("keyup F9"));
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, vk::F1 + 8); }));
}

TEST_F(X11KeyStateTest, KeypadFollowsNumLock) {
    auto source = open();
    ASSERT_TRUE(source);
    const int numpad7 = vk::Numpad0 + 7;

    ASSERT_TRUE(server->xdotool("keydown KP_Home"));
    EXPECT_TRUE(eventually(*source, [&] { return down(*source, vk::Home); }));
    EXPECT_FALSE(down(*source, numpad7));
    ASSERT_TRUE(server->xdotool("keyup KP_Home"));
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, vk::Home); }));

    ASSERT_TRUE(server->xdotool("key Num_Lock"));
    ASSERT_TRUE(server->xdotool("keydown KP_7"));
    EXPECT_TRUE(eventually(*source, [&] { return down(*source, numpad7); }));
    EXPECT_FALSE(down(*source, vk::Home));
    EXPECT_FALSE(down(*source, '7'));
    ASSERT_TRUE(server->xdotool("keyup KP_7"));
    ASSERT_TRUE(server->xdotool("key Num_Lock"));
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, numpad7); }));
}

TEST_F(X11KeyStateTest, KeysHeldBeforeOpenCount) {
    ASSERT_TRUE(server->xdotool("keydown shift+F9"));
    ASSERT_TRUE(serverSees(0xffc6 /* F9 */, true));
    auto source = open();
    ASSERT_TRUE(source);
    EXPECT_TRUE(down(*source, vk::Shift));   // before any refresh
    EXPECT_TRUE(down(*source, vk::F1 + 8));
    ASSERT_TRUE(server->xdotool("keyup shift+F9"));
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, vk::Shift) && !down(*source, vk::F1 + 8); }));
}

// Idle refreshes cost no round trip; while a key is held every refresh
// reads the server's state, so a lost release cannot keep a key down.
TEST_F(X11KeyStateTest, ReadsServerStateOnlyWhileKeysAreDown) {
    auto source = open();
    ASSERT_TRUE(source);
    const long atOpen = source->resyncs();
    for (int i = 0; i < X11KeyState::kResyncEvery - 2; ++i) source->refresh();
    EXPECT_EQ(source->resyncs(), atOpen);

    ASSERT_TRUE(server->xdotool("keydown m"));
    ASSERT_TRUE(eventually(*source, [&] { return down(*source, 'M'); }));
    const long held = source->resyncs();
    std::this_thread::sleep_for(2 * X11KeyState::kHeardStands);   // the press no longer stands for the state
    source->refresh();
    source->refresh();
    EXPECT_EQ(source->resyncs(), held + 2);
    EXPECT_TRUE(down(*source, 'M'));
    ASSERT_TRUE(server->xdotool("keyup m"));
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, 'M'); }));
}

// No read of the server's state comes between a key event and what it
// starts: not on the refresh that reads the event, nor on the poll's own
// right after it, though a key is down; a periodic read due then is made
// by the next quiet refresh.
TEST_F(X11KeyStateTest, APeriodicReadWaitsForARefreshThatHearsNoKey) {
    auto source = open();
    ASSERT_TRUE(source);
    const long atOpen = source->resyncs();
    for (int i = 0; i < X11KeyState::kResyncEvery - 1; ++i) source->refresh();
    ASSERT_EQ(source->resyncs(), atOpen);   // the next refresh is due

    ASSERT_TRUE(server->xdotool("keydown m"));
    ASSERT_TRUE(serverSees('m', true));
    source->refresh();   // reads the press
    EXPECT_TRUE(down(*source, 'M'));
    source->refresh();   // the poll's own, right after the wake that read it
    EXPECT_EQ(source->resyncs(), atOpen);
    ASSERT_TRUE(server->xdotool("keyup m"));
    ASSERT_TRUE(serverSees('m', false));
    source->refresh();   // reads the release
    EXPECT_FALSE(down(*source, 'M'));
    EXPECT_EQ(source->resyncs(), atOpen);
    std::this_thread::sleep_for(2 * X11KeyState::kHeardStands);
    source->refresh();   // quiet: the read that was due
    EXPECT_EQ(source->resyncs(), atOpen + 1);
}

// A keymap change (another layout) is picked up: with the N and M keys
// swapped, the key that now carries "m" reads as M.
TEST_F(X11KeyStateTest, FollowsKeymapChanges) {
    auto source = open();
    ASSERT_TRUE(source);
    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_TRUE(display);
    const KeyCode n = XKeysymToKeycode(display, 'n'), m = XKeysymToKeycode(display, 'm');
    int perN = 0, perM = 0;
    KeySym* symsN = XGetKeyboardMapping(display, n, 1, &perN);
    KeySym* symsM = XGetKeyboardMapping(display, m, 1, &perM);
    auto swap = [&](KeySym* forN, int forNCount, KeySym* forM, int forMCount) {
        XChangeKeyboardMapping(display, n, forNCount, forN, 1);
        XChangeKeyboardMapping(display, m, forMCount, forM, 1);
        XSync(display, False);
    };
    swap(symsM, perM, symsN, perN);

    ASSERT_TRUE(server->xdotool("keydown m"));   // now the key that was N
    EXPECT_TRUE(eventually(*source, [&] { return down(*source, 'M'); }));
    EXPECT_FALSE(down(*source, 'N'));
    server->xdotool("keyup m");
    EXPECT_TRUE(eventually(*source, [&] { return !down(*source, 'M'); }));

    swap(symsN, perN, symsM, perM);
    XFree(symsN);
    XFree(symsM);
    XCloseDisplay(display);
}

// A menu or a screen locker grabbing the keyboard must not hide the
// press or the release from the launcher.
TEST_F(X11KeyStateTest, SeesKeysWhileAnotherClientGrabsTheKeyboard) {
    auto source = open();
    ASSERT_TRUE(source);
    Display* grabber = XOpenDisplay(server->display().c_str());
    ASSERT_TRUE(grabber);
    ASSERT_EQ(XGrabKeyboard(grabber, DefaultRootWindow(grabber), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess);
    XSync(grabber, False);
    ASSERT_TRUE(server->xdotool("keydown n"));
    ASSERT_TRUE(serverSees('n', true));
    source->refresh();   // the first refresh reads no keymap: only the event can tell
    EXPECT_TRUE(down(*source, 'N'));
    ASSERT_TRUE(server->xdotool("keyup n"));
    ASSERT_TRUE(serverSees('n', false));
    source->refresh();
    EXPECT_FALSE(down(*source, 'N'));
    XUngrabKeyboard(grabber, CurrentTime);
    XCloseDisplay(grabber);
}

TEST_F(X11KeyStateTest, FactoryPicksX11WhenTheDisplayWorks) {
    KeySourcePlaces places;
    places.display = server->display().c_str();
    places.inputDir = "/nonexistent";
    std::string why;
    auto source = openKeyStateSource(places, &why);
    ASSERT_TRUE(source) << why;
    EXPECT_TRUE(dynamic_cast<X11KeyState*>(source.get()));

    // In a Wayland session X11 sees only the keys typed into X programs:
    // the desktop's portal serves, else evdev, else nothing, said in a line.
    places.wayland = true;
    KeyStateSource* portal = nullptr;
    places.portal = [&](std::string*) -> std::unique_ptr<KeyStateSource> {
        auto fake = std::make_unique<FakeKeyState>();
        portal = fake.get();
        return fake;
    };
    source = openKeyStateSource(places, &why);
    ASSERT_TRUE(source) << why;
    EXPECT_EQ(source.get(), portal);

    places.portal = [](std::string* whyNot) -> std::unique_ptr<KeyStateSource> {
        *whyNot = "the desktop offers no GlobalShortcuts portal (no frontend)";
        return nullptr;
    };
    EXPECT_FALSE(openKeyStateSource(places, &why));
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_EQ(why.rfind("Hotkeys cannot work: the desktop offers no GlobalShortcuts portal (no frontend), and "
                        "/nonexistent cannot be read (No such file or directory). Use a desktop with the global "
                        "shortcuts portal (KDE Plasma 5.27 or later, GNOME 48 or later, Hyprland), or add yourself "
                        "to the input group: sudo adduser ", 0), 0u) << why;
}

}  // namespace
