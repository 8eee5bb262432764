// The capture box under a real X server: keys pressed with xdotool reach
// the box as the desktop delivers them, and map through the X keyboard
// mapping, as the key-state source maps them.
#include "capture.h"
#include "capturebox.h"
#include "catalogue.h"
#include "poller.h"
#include "vkmap.h"
#include "vocabulary.h"
#include "x11keystate.h"
#include "xvfb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

Xvfb* server = nullptr;

class CaptureBoxX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server->running()) GTEST_SKIP() << server->error();
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
        auto* panel = new QWidget;
        box = new CaptureBox;
        companion = new QLineEdit;
        box->setCompanions({companion});
        (new QVBoxLayout(panel))->addWidget(box);
        window.setCentralWidget(panel);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    void TearDown() override {
        if (server->running()) server->xdotool("keyup shift ctrl alt");
    }

    // Presses `keys` (xdotool names) and waits until the box has taken them.
    std::string press(const std::string& keys) {
        box->setText(QStringLiteral("-"));
        EXPECT_TRUE(server->xdotool("key --clearmodifiers " + keys));
        QDeadlineTimer deadline(20000);
        while (box->text() == QLatin1String("-") && !deadline.hasExpired()) QTest::qWait(5);
        return box->text().toStdString();
    }

    QMainWindow window;
    CaptureBox* box = nullptr;
    QLineEdit* companion = nullptr;
};

TEST_F(CaptureBoxX11, KeysOfTheDesktopGiveTheirNames) {
    struct Case { const char* keys; const char* display; const char* lower; } cases[] = {
        {"ctrl+alt+k", "CTRL+ALT+K", "Ctrl+alt+k"},
        {"shift+1", "SHIFT+1", "Shift+1"},           // the key, not the "!" it types
        {"shift+ctrl+alt+s", "SHIFT+CTRL+ALT+ S", "Shift+ctrl+alt+ s"},
        {"F5", "F5", "F5"},
        {"a", "ALT+A", "Alt+a"},
        {"ctrl+Delete", "CTRL+DELETE", "Ctrl+delete"},
        {"alt+f", "ALT+F", "Alt+f"},                 // not the File menu
        {"Escape", "", ""},
        {"ctrl+KP_Home", "CTRL+HOME", "Ctrl+home"},  // Num Lock off: the keypad's navigation keys
        {"KP_Delete", "ALT+DELETE", "Alt+delete"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(c.keys), c.display) << c.keys;
        EXPECT_EQ(companion->text().toStdString(), c.lower) << c.keys;
    }
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(CaptureBoxX11, KeypadWithNumLockOn) {
    ASSERT_TRUE(server->xdotool("key Num_Lock"));
    struct Case { const char* keys; const char* display; } cases[] = {
        {"KP_7", "ALT+NUM 7"},
        {"ctrl+alt+KP_7", "CTRL+ALT+NUM 7"},
        {"ctrl+alt+KP_Decimal", "CTRL+DECIMAL"},
        // Shift never pairs with a keypad digit or point: Num Lock alone
        // decides what the key is, though X reports the other level.
        {"shift+KP_7", ""},
        {"shift+alt+KP_7", "ALT+NUM 7"},
        {"shift+ctrl+alt+KP_Decimal", ""},
        {"alt+KP_Multiply", "ALT+MULTIPLY"},
        {"ctrl+KP_Enter", "CTRL+ENTER"},
    };
    for (const Case& c : cases) EXPECT_EQ(press(c.keys), c.display) << c.keys;
    ASSERT_TRUE(server->xdotool("key Num_Lock"));
}

// Counts the key presses that reach a widget, and keeps the last one's
// virtual key as the capture box reads it.
class PressWatch : public QObject {
public:
    int presses = 0;
    int vk = 0;
    unsigned modifiers = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            ++presses;
            vk = CaptureBox::virtualKey(key);
            modifiers = CaptureBox::modifierBits(key);
        }
        return false;
    }
};

// Every keypad key with every modifier set, Num Lock off and on, pressed
// for real: the capture box and the key-state source read the same key,
// by Num Lock alone, and a name captured with modifiers is the entry those
// keys fire.
TEST_F(CaptureBoxX11, CaptureAndThePollReadTheKeypadAlike) {
    std::string why;
    auto keys = X11KeyState::open(server->display().c_str(), &why);
    ASSERT_TRUE(keys) << why;
    Catalogue catalogue;
    for (const std::string& name : captureVocabulary())
        catalogue.entries().push_back(makeEntry(name, "/bin/true", name, kKindOpen));
    PressWatch watch;
    box->installEventFilter(&watch);
    auto settle = [&](const std::function<bool()>& done) {
        QDeadlineTimer deadline(20000);
        while (!done() && !deadline.hasExpired()) {
            QTest::qWait(2);
            keys->refresh();
        }
        return done();
    };
    // Level-one names, so xdotool adds no Shift of its own to reach them.
    const struct { const char* name; std::uint32_t keysym; } keypad[] = {
        {"KP_Insert", 0xff9e}, {"KP_End", 0xff9c}, {"KP_Down", 0xff99}, {"KP_Next", 0xff9b},
        {"KP_Left", 0xff96}, {"KP_Begin", 0xff9d}, {"KP_Right", 0xff98}, {"KP_Home", 0xff95},
        {"KP_Up", 0xff97}, {"KP_Prior", 0xff9a}, {"KP_Delete", 0xff9f}, {"KP_Multiply", 0xffaa},
        {"KP_Add", 0xffab}, {"KP_Subtract", 0xffad}, {"KP_Divide", 0xffaf}, {"KP_Enter", 0xff8d}};
    const char* modifierKeys[] = {"shift", "ctrl", "alt"};
    int cases = 0;
    for (bool numLock : {false, true}) {
        if (numLock) {
            ASSERT_TRUE(server->xdotool("key Num_Lock"));
        }
        ASSERT_TRUE(settle([&] { return keys->keyState(vk::Numpad0 + 7) == 0; }));
        for (const auto& [key, keysym] : keypad) {
            const KeyVk physical = keypadKeyOfKeysym(keysym);
            for (unsigned mods = 0; mods < 8; ++mods) {
                // Ctrl+Alt with the keypad's operators are the X server's
                // own keys (video modes, grabs): no client sees them.
                const bool serverKey = keysym >= 0xffaa && keysym <= 0xffaf &&
                                       (mods & (kCtrlBit | kAltBit)) == (kCtrlBit | kAltBit);
                if (serverKey) continue;
                std::string held;
                int count = 1;
                for (unsigned m = 0; m < 3; ++m)
                    if (mods & (1u << m)) {
                        held += std::string(modifierKeys[m]) + "+";
                        ++count;
                    }
                held += key;
                const std::string label = held + (numLock ? " with Num Lock" : "");
                watch.presses = 0;
                ASSERT_TRUE(server->xdotool("keydown " + held)) << label;
                ASSERT_TRUE(settle([&] { return watch.presses >= count && keys->keyState(watch.vk) != 0; }))
                    << label << ": the box read " << watch.vk;
                EXPECT_EQ(watch.modifiers, mods) << label;
                if (physical.plain != 0) {
                    EXPECT_EQ(watch.vk, vkWithNumLock(physical, numLock)) << label;
                }
                for (int v = 0x20; v <= 0x6F; ++v)
                    EXPECT_EQ(keys->keyState(v) != 0, v == watch.vk) << label << ": the source holds " << v;
                const std::string shown = box->text().toStdString();
                EXPECT_EQ(shown, captureKey(watch.vk, mods).display) << label;
                std::vector<std::string> fired;
                int current = 0;
                pollTick(catalogue, *keys, current, [&] {
                    fired.push_back(fieldValue(catalogue.entries()[static_cast<std::size_t>(current)].hotkeyDisplay));
                });
                if (mods != 0 && !shown.empty() && shown != "SHIFT+CTRL+ALT+DELETE") {
                    EXPECT_EQ(fired, std::vector<std::string>{shown}) << label;
                }
                if (mods == kShiftBit && numLock && physical.plain != 0) {
                    EXPECT_EQ(shown, "") << label;
                    EXPECT_TRUE(fired.empty()) << label;
                }
                ASSERT_TRUE(server->xdotool("keyup " + held)) << label;
                ASSERT_TRUE(settle([&] { return !keys->anyDown(); })) << label;
                ++cases;
            }
        }
    }
    ASSERT_TRUE(server->xdotool("key Num_Lock"));
    EXPECT_EQ(cases, 2 * (16 * 8 - 4 * 2));
}

}  // namespace

int main(int argc, char** argv) {
    Xvfb xvfb;
    server = &xvfb;
    if (xvfb.running()) {
        qputenv("DISPLAY", QByteArray::fromStdString(xvfb.display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
