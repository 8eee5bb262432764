// The launcher's hotkeys through the real xdg-desktop-portal frontend,
// with the tests' backend as the desktop: what is bound, what fires, what
// the window says about the desktop's answer and the portal's end.
#include "capturebox.h"
#include "launcherfixture.h"
#include "portalbus.h"
#include "portalkeystate.h"

#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QJsonObject>
#include <QLabel>
#include <QSystemTrayIcon>

namespace {

// The evdev keyboards the launcher falls back on, pressed by the test.
struct Keyboards : FakeKeyState {
    std::string describe() const override { return "the test's keyboards"; }
};

class PortalHotkeys : public LauncherFixture {
protected:
    void SetUp() override { ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString(); }
    void TearDown() override { window.reset(); }   // before the bus goes

    FM1& openOnPortal(decltype(LauncherServices::keysFallback) fallback = nullptr) {
        std::string why;
        auto source = PortalKeyState::open(bus.connection(), &why);
        EXPECT_TRUE(source) << why;
        portal = source.get();
        return open(std::move(source), std::move(fallback));
    }

    // Waits for the `n`th BindShortcuts (counting from 1) and its answer.
    bool bound(int n) {
        return waitUntil([&] { return bus.binds().size() >= n && !portal->session().isEmpty(); });
    }

    QString hotkeyColumn(int index) { return lines_.line(index)->text().section(u'\t', 1).trimmed(); }

    PortalBus bus;
    PortalKeyState* portal = nullptr;
    ListBoxLines lines_{nullptr};
};

}  // namespace

TEST_F(PortalHotkeys, BindsTheActiveCombinationsAndBindsAgainAtEveryChange) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9"),
                    entry("Resting", "/bin/rest", "F8"), entry("Keypad", "/bin/kp", "CTRL+ALT+NUM 7")});
    {
        auto entries = std::vector<CatalogueEntry>{entry("Editor", "/bin/editor", "CTRL+ALT+K"),
                                                   entry("Mail", "/bin/mail", "F9"),
                                                   entry("Resting", "/bin/rest", "F8"),
                                                   entry("Keypad", "/bin/kp", "CTRL+ALT+NUM 7")};
        entries[2].hotkeyMatch = fitField("ffff", 25);
        entries[2].active = 0;
        writeCatalogue(entries);
    }
    FM1& w = openOnPortal();
    ASSERT_TRUE(bound(1));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+KP_7", "CTRL+ALT+k", "F9"}));
    const QJsonObject first = bus.binds().last().toObject()["shortcuts"].toArray().first().toObject();
    EXPECT_EQ(first["id"].toString(), "ctrl+alt+k");
    EXPECT_EQ(first["description"].toString(), "Editor");

    // Deactivated: unbound. Activated again: bound again.
    select(1);
    w.Check1->setChecked(false);
    w.acthotkey();
    ASSERT_TRUE(bound(2));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+KP_7", "CTRL+ALT+k"}));
    select(1);
    w.Check1->setChecked(true);
    w.acthotkey();
    ASSERT_TRUE(bound(3));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+KP_7", "CTRL+ALT+k", "F9"}));
    // Each binding is in a new session (the portal binds once per session),
    // under the same name.
    EXPECT_EQ(bus.binds()[2].toObject()["created"].toInt(), bus.binds()[1].toObject()["created"].toInt() + 1);
    EXPECT_EQ(bus.binds()[1].toObject()["session"], bus.binds()[2].toObject()["session"]);

    // Renamed: the same shortcut with the new description.
    select(0);
    dialogs.inputAnswers.push_back(QStringLiteral("writer"));
    w.renamekey(false);
    ASSERT_TRUE(bound(4));
    EXPECT_EQ(bus.binds().last().toObject()["shortcuts"].toArray().first().toObject()["description"].toString(),
              "Writer");

    // Reassigned: the new combination instead of the old.
    select(0);
    QTest::keyClick(w.Text2, Qt::Key_F1);
    ASSERT_EQ(w.Text2->text(), "F1");
    w.updatekey();
    ASSERT_TRUE(bound(5));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+KP_7", "F1", "F9"}));

    // Deleted: unbound.
    select(3);
    w.deleteentry(false);
    ASSERT_TRUE(bound(6));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"F1", "F9"}));
    // Nothing changed, nothing sent.
    w.List1_Click();
    QTest::qWait(200);
    EXPECT_EQ(bus.binds().size(), 6);
}

TEST_F(PortalHotkeys, ActivatedRunsTheEntryAndTheHoldRepeatsUntilDeactivated) {
    writeCatalogue({entry("Mail", "/bin/mail", "F9"), entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    openOnPortal();
    ASSERT_TRUE(bound(1));

    QElapsedTimer held;
    bus.activate(QStringLiteral("ctrl+alt+k"));
    held.start();
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    EXPECT_EQ(desktop.calls.front().target, "/bin/editor");
    QTest::qWait(450);
    bus.deactivate(QStringLiteral("ctrl+alt+k"));
    const qint64 ms = held.elapsed();
    QTest::qWait(100);
    const qsizetype runs = desktop.calls.size();
    // One run at once and one per 100 ms tick while held: about five.
    EXPECT_GE(runs, 3);
    EXPECT_LE(runs, ms / 100 + 2);
    QTest::qWait(300);
    EXPECT_EQ(desktop.calls.size(), runs);   // released: no more
    for (const auto& call : desktop.calls) EXPECT_EQ(call.target, "/bin/editor");
}

TEST_F(PortalHotkeys, TheDesktopsAnswerIsShown) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9"),
                    entry("Notes", "/bin/notes", "ALT+N")});
    bus.refuse(QStringLiteral("f9"));
    bus.answer(QStringLiteral("ctrl+alt+k"), QStringLiteral("Meta+J"));
    FM1& w = openOnPortal();
    lines_ = ListBoxLines(w.List1);
    ASSERT_TRUE(bound(1));
    ASSERT_TRUE(waitUntil([&] { return !w.lblHotkeys->text().isEmpty(); }));
    EXPECT_EQ(w.lblHotkeys->text(), "The desktop refused the hotkey F9 (Mail); the desktop's shortcut settings can assign a key.");
    EXPECT_FALSE(w.lblHotkeys->isHidden());
    EXPECT_EQ(hotkeyColumn(0), "Meta+J");     // the trigger in force
    EXPECT_EQ(hotkeyColumn(1), "F9");
    EXPECT_EQ(hotkeyColumn(2), "ALT+N");      // bound as asked
    w.timmer2();
    EXPECT_EQ(w.picNotifier->toolTip(), "Vantrel,Right click to select\nThe desktop refused the hotkey F9 (Mail); the desktop's shortcut "
              "settings can assign a key.");
    // The user gives the refused one a key in the desktop's settings.
    bus.change(QStringLiteral("f9"), QStringLiteral("Meta+F9"));
    ASSERT_TRUE(waitUntil([&] { return w.lblHotkeys->text().isEmpty(); }));
    EXPECT_EQ(hotkeyColumn(1), "Meta+F9");
    EXPECT_EQ(hotkeyColumn(0), "Meta+J");
    // The others fire.
    bus.activate(QStringLiteral("alt+n"));
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    bus.deactivate(QStringLiteral("alt+n"));
    EXPECT_EQ(desktop.calls.front().target, "/bin/notes");
}

TEST_F(PortalHotkeys, ACancelledBindingRefusesThemAll) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9")});
    bus.refuseAll(true);
    FM1& w = openOnPortal();
    ASSERT_TRUE(waitUntil([&] { return !w.lblHotkeys->text().isEmpty(); }));
    EXPECT_EQ(w.lblHotkeys->text(), "The desktop refused 2 hotkeys: CTRL+ALT+K (Editor), F9 (Mail); the desktop's "
                                    "shortcut settings can assign a key.");
    // The next change asks again; this time the desktop agrees.
    bus.refuseAll(false);
    select(1);
    w.Check1->setChecked(false);
    w.acthotkey();
    ASSERT_TRUE(waitUntil([&] { return w.lblHotkeys->text().isEmpty(); }));
    EXPECT_TRUE(w.lblHotkeys->isHidden());
    EXPECT_EQ(bus.lastTriggers(), QStringList{"CTRL+ALT+k"});
}

TEST_F(PortalHotkeys, TheFrontendKilledFallsBackWithAMessage) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    FakeKeyState* evdev = nullptr;
    FM1& w = openOnPortal([&](std::string*) -> std::unique_ptr<KeyStateSource> {
        auto fake = std::make_unique<Keyboards>();
        fake->announces = true;
        evdev = fake.get();
        return fake;
    });
    ASSERT_TRUE(bound(1));
    bus.activate(QStringLiteral("ctrl+alt+k"));   // held while the frontend dies
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    bus.killFrontend();
    ASSERT_TRUE(waitUntil([&] { return evdev != nullptr; }));
    EXPECT_EQ(w.lblHotkeys->text().toStdString(),
              "The desktop's shortcuts portal has gone; hotkeys now come from the test's keyboards.");
    QTest::qWait(300);
    const qsizetype runs = desktop.calls.size();
    QTest::qWait(300);
    EXPECT_EQ(desktop.calls.size(), runs);   // the held shortcut let go with the portal

    evdev->press({0x11, 0x12, 'K'});
    ASSERT_TRUE(waitUntil([&] { return desktop.calls.size() > runs; }));
    evdev->releaseAll();
}

TEST_F(PortalHotkeys, WithoutAFallbackTheLineSaysHotkeysAreOff) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    FM1& w = openOnPortal([](std::string* why) -> std::unique_ptr<KeyStateSource> {
        *why = "Hotkeys cannot work: the portal has gone, and no keyboard can be read.";
        return nullptr;
    });
    ASSERT_TRUE(bound(1));
    bus.killFrontend();
    ASSERT_TRUE(waitUntil([&] { return !w.lblHotkeys->text().isEmpty(); }));
    EXPECT_EQ(w.lblHotkeys->text(), "Hotkeys cannot work: the portal has gone, and no keyboard can be read.");
    QTest::qWait(250);   // the poll goes on ticking without a source
    w.Timer1_Timer();
    EXPECT_TRUE(desktop.calls.isEmpty());
}

TEST_F(PortalHotkeys, NoFrontendNoPortalSource) {
    bus.killFrontend();
    ASSERT_TRUE(waitUntil([&] {
        return !bus.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
    }));
    std::string why;
    EXPECT_FALSE(PortalKeyState::open(bus.connection(), &why));
    EXPECT_EQ(why.rfind("the desktop offers no GlobalShortcuts portal (", 0), 0u) << why;
}
