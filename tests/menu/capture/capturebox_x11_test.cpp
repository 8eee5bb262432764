// The capture box under a real X server: keys pressed with xdotool reach
// the box as the desktop delivers them, and map through the X keyboard
// mapping, as the key-state source maps them.
#include "capturebox.h"
#include "xvfb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
        // Shift turns Num Lock round for the key, as on Windows: the keypad
        // reports its navigation key, and that is what is captured.
        {"shift+KP_7", "SHIFT+HOME"},
        {"shift+ctrl+alt+KP_Decimal", "SHIFT+CTRL+ALT+DELETE"},
        {"alt+KP_Multiply", "ALT+MULTIPLY"},
        {"ctrl+KP_Enter", "CTRL+ENTER"},
    };
    for (const Case& c : cases) EXPECT_EQ(press(c.keys), c.display) << c.keys;
    ASSERT_TRUE(server->xdotool("key Num_Lock"));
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
