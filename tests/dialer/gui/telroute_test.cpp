// Dialling through the desktop's phone application: the route choice in
// "Communications Setup", the tel: address a real handler receives (a
// desktop entry in a private XDG_DATA_HOME), and what the user is told when
// a number cannot go.
#include "dialerwindow.h"

#include "desktop.h"
#include "dialerwindows.h"
#include "ports.h"
#include "selection.h"
#include "telroute.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

namespace {

TEST(TelUri, SeparatorsDroppedPlusKeptAnythingElseRefused) {
    struct {
        const char* number;
        const char* uri;  // nullptr: refused
    } cases[] = {
        {"+49 (30) 123-456.7", "tel:+49301234567"},
        {"0170 / 55 55", "tel:01705555"},
        {"*31#0170", "tel:*31%230170"},
        {"555\rATH", nullptr},      // a control character
        {"555\x7f", nullptr},
        {"1+2", nullptr},           // "+" only leads
        {"call 555", nullptr},      // letters are no digits
        {" - ", nullptr},           // nothing to dial
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::string uri;
        const Status status = tel::TelUri(c.number, uri);
        if (c.uri) {
            EXPECT_TRUE(status.ok()) << status.text();
            EXPECT_EQ(uri, c.uri);
        } else {
            EXPECT_EQ(status.code(), EINVAL);
        }
    }
}

class PhoneApplication : public DialerWindow {
protected:
    frmMain& openOnPhoneRoute() {
        Entry e = person("Lee", "Ann");
        e.field(Field::HomePhone) = "+44 (20) 7946-0000";
        e.field(Field::Cell) = "555\x01";
        writeBook({e});
        tel::WriteRoute(SettingsFile(ini()), tel::Route::PhoneApplication);
        frmMain& w = open(dialerWindows());
        clickRow(0);
        return w;
    }
    selection* chooser() {
        window->cmdDial->click();
        return window->findChild<selection*>("selection");
    }
};

TEST_F(PhoneApplication, TheRouteIsChosenInCommunicationsSetupAndNeedsNoModem) {
    writeBook({person("Lee", "Ann")});
    frmMain& w = open(dialerWindows());
    w.mnumodem->trigger();
    auto* p = w.findChild<ports*>("ports");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->optModem->isChecked());
    p->optPhone->click();
    p->cmdOkay->click();
    EXPECT_EQ(tel::ReadRoute(SettingsFile(ini())), tel::Route::PhoneApplication);
    // The modem stays inactive, yet a selection leaves Dial enabled.
    clickRow(0);
    EXPECT_TRUE(w.cmdDial->isEnabled());
    w.mnumodem->trigger();
    p = w.findChild<ports*>("ports");
    EXPECT_TRUE(p->optPhone->isChecked());
    EXPECT_FALSE(p->Check1->isChecked());
    p->close();

    // An entry with no home number: refused with its reason, nothing handed on.
    selection* s = chooser();
    ASSERT_NE(s, nullptr);
    s->cmdHome->click();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "This number cannot be dialled: the number has no digits.");
    EXPECT_TRUE(s->isVisible());
    for (const FakeDesktop::Call& call : desktop.calls) EXPECT_NE(call.what, "handler");
}

// The dialog's own keys: each access key once, the route's two included.
TEST_F(PhoneApplication, CommunicationsSetupHasOneAccessKeyEachAndAFixedSize) {
    writeBook({person("Lee", "Ann")});
    frmMain& w = open(dialerWindows());
    w.mnumodem->trigger();
    auto* p = w.findChild<ports*>("ports");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->optPhone->text(), "&Phone application");
    QStringList keys;
    for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) {
        const qsizetype at = b->text().indexOf('&');
        if (at >= 0 && at + 1 < b->text().size()) keys << b->text().mid(at + 1, 1).toLower();
    }
    keys.sort();
    EXPECT_EQ(keys.join(""), "cdop");  // &Cancel, Mo&dem, &Okay, &Phone application
    QTest::qWait(50);
    EXPECT_EQ(p->minimumSize(), p->maximumSize()) << "the dialog can be resized";
    EXPECT_FALSE(p->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(p->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(p->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(PhoneApplication, AnInstalledHandlerReceivesTheTelAddress) {
    // A handler of x-scheme-handler/tel in a private data folder, recording its argument.
    const std::filesystem::path data = dir.path() / "data";
    std::filesystem::create_directories(data / "applications");
    const std::string record = dir.file("received.txt");
    const std::string script = dir.file("phone.sh");
    spit(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    spit((data / "applications" / "test-phone.desktop").string(),
              "[Desktop Entry]\nType=Application\nName=Test Phone\nExec=" + script +
                  " %u\nMimeType=x-scheme-handler/tel;\n");
    // As a package's install does: the desktop finds handlers through this cache.
    ASSERT_EQ(QProcess::execute("update-desktop-database",
                                {QString::fromStdString((data / "applications").string())}), 0);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(dir.file("none")));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
    LinuxDesktop real;
    usingDesktop = &real;

    openOnPhoneRoute();
    QPointer<selection> s = chooser();
    ASSERT_NE(s, nullptr);
    s->cmdHome->click();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 10000));
    QTest::qWait(100);  // the handler finishes writing
    EXPECT_EQ(slurp(record), "tel:+442079460000");
    EXPECT_TRUE(!s || !s->isVisible());

    // A control character never leaves the dialer.
    std::filesystem::remove(record);
    s = chooser();
    s->cmdCell->click();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "This number cannot be dialled: the number holds control characters.");
    EXPECT_TRUE(s->isVisible());
    QTest::qWait(200);
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(PhoneApplication, WithoutAHandlerTheUserIsToldInOneLine) {
    desktop.hasSchemeHandler = false;
    openOnPhoneRoute();
    selection* s = chooser();
    s->cmdHome->click();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "No phone application is installed to dial tel: numbers.");
    EXPECT_TRUE(s->isVisible());
}

}  // namespace
