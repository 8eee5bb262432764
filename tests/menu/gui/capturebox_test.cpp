#include "capturebox.h"
#include "launcherfixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWindow>

namespace {

using Capture = LauncherFixture;

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* display;
    const char* lower;
};

TEST_F(Capture, MainWindowBoxShowsTheNameAndItsCompanionsTheLowerTailForm) {
    FM1& w = open();
    activate(w);
    w.Text2->setFocus();
    const Press presses[] = {
        {Qt::Key_F1, Qt::ControlModifier, "CTRL+F1", "Ctrl+f1"},
        {Qt::Key_Control, Qt::ControlModifier, "", ""},   // a modifier alone clears the boxes
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+K", "Ctrl+alt+k"},
        {Qt::Key_A, Qt::NoModifier, "ALT+A", "Alt+a"},
        {Qt::Key_F12, Qt::NoModifier, "F12", "F12"},
        {Qt::Key_S, Qt::ShiftModifier, "SHIFT+ S", "Shift+ s"},
        {Qt::Key_Escape, Qt::NoModifier, "", ""},          // not a vocabulary key
        // The keypad by what it reports (no native event tells Num Lock):
        // digits with Num Lock on, the navigation keys with it off.
        {Qt::Key_7, Qt::KeypadModifier, "ALT+NUM 7", "Alt+num 7"},
        {Qt::Key_7, Qt::KeypadModifier | Qt::ShiftModifier, "", ""},
        {Qt::Key_7, Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+NUM 7", "Ctrl+alt+num 7"},
        {Qt::Key_Home, Qt::KeypadModifier | Qt::ControlModifier, "CTRL+HOME", "Ctrl+home"},
        {Qt::Key_Period, Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier, "CTRL+DECIMAL", "Ctrl+decimal"},
        {Qt::Key_Asterisk, Qt::KeypadModifier | Qt::ShiftModifier, "SHIFT+MULTIPLY", "Shift+multiply"},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, "CTRL+DELETE", "Ctrl+delete"},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::AltModifier, "ALT+ENTER", "Alt+enter"},
    };
    for (const Press& p : presses) {
        QTest::keyClick(w.Text2, p.key, p.modifiers);
        EXPECT_EQ(w.Text2->text(), p.display) << p.display;
        EXPECT_EQ(w.Text4->text(), p.lower) << p.display;
        EXPECT_EQ(w.Text5->text(), p.lower) << p.display;
    }
    // Typing never inserts a character; releasing changes nothing.
    QTest::keyClicks(w.Text2, "hello");
    EXPECT_EQ(w.Text2->text(), "ALT+O");
    QTest::keyRelease(w.Text2, Qt::Key_Alt);
    EXPECT_EQ(w.Text2->text(), "ALT+O");
}

TEST_F(Capture, AltLetterReachesTheBoxNotTheMenu) {
    FM1& w = open();
    activate(w);
    // Through the window, as the platform delivers keys, so shortcuts and
    // mnemonics get their chance. The location box lets Alt+F open File.
    w.Text1->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }))
        << "Alt+F should open the File menu outside a capture box";
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    activate(w);
    w.Text2->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_F, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w.Text2->text(), "ALT+F");
    EXPECT_EQ(w.Text4->text(), "Alt+f");
}

TEST_F(Capture, FocusStopsPollingAndLeavingItStartsItAgain) {
    writeCatalogue({makeEntry("Notes", "/usr/bin/notes", "CTRL+ALT+K", kKindOpen)});
    FM1& w = open();
    activate(w);
    ASSERT_TRUE(w.Timer1->isActive());
    keys->press({0x11, 0x12, 'K'});

    w.Text2->setFocus();
    ASSERT_TRUE(w.Text2->hasFocus());
    EXPECT_FALSE(w.Timer1->isActive());
    QTest::qWait(3 * kPollInterval);   // ticks that would have launched
    EXPECT_TRUE(desktop.calls.isEmpty()) << "a bound combination launched while being captured";

    w.Text1->setFocus();
    EXPECT_TRUE(w.Timer1->isActive());
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); })) << "polling did not resume";
    EXPECT_EQ(desktop.calls.front().target, "/usr/bin/notes");

    // Leaving the window (another program activated) counts as losing the
    // focus, and so does the window hiding into the tray with the box focused.
    w.Text2->setFocus();
    EXPECT_FALSE(w.Timer1->isActive());
    w.timmer2();
    EXPECT_TRUE(w.Timer1->isActive());
}

}  // namespace
