// The launcher's hotkeys through the real xdg-desktop-portal frontend,
// with the tests' backend as the desktop: what is bound, what fires, what
// the window says about the desktop's answer and the portal's end.
#include "capturebox.h"
#include "launcherfixture.h"
#include "portalbus.h"
#include "portalkeystate.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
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
                    inactiveEntry("Resting", "/bin/rest", "F8"), entry("Keypad", "/bin/kp", "CTRL+ALT+NUM 7")});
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
    // The portal is kept: it binds again once the frontend is back.
    EXPECT_EQ(w.lblHotkeys->text(), "The desktop's shortcuts portal has gone; hotkeys work again when it comes back.");
    EXPECT_EQ(w.picNotifier->toolTip(), "Vantrel,Right click to select\nThe desktop's shortcuts portal has gone; "
                                        "hotkeys work again when it comes back.");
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
    // The bus's own words go to the log only.
    EXPECT_EQ(why, "the desktop offers no global shortcuts portal");
}

TEST_F(PortalHotkeys, WithNoPortalTheLineWrapsInsideTheWindowAndSaysWhatToDo) {
    bus.killFrontend();
    ASSERT_TRUE(waitUntil([&] {
        return !bus.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
    }));
    KeySourcePlaces places;
    places.wayland = true;
    places.inputDir = path("no-input").toStdString();
    places.sysInputDir = path("no-sys-input").toStdString();
    places.portal = [&](std::string* why) -> std::unique_ptr<KeyStateSource> {
        return PortalKeyState::open(bus.connection(), why);
    };
    std::string why;
    ASSERT_FALSE(openKeyStateSource(places, &why));
    EXPECT_EQ(why.find("org.freedesktop"), std::string::npos) << why;
    EXPECT_NE(why.find("input group"), std::string::npos) << why;
    EXPECT_NE(why.find("KDE Plasma"), std::string::npos) << why;
    LauncherServices services{dialogs, desktop, mci, path("hotkey.INI").toStdString(), nullptr, why,
                              path("key.bok"), path("bin"), helpFile};
    window = std::make_unique<FM1>(std::move(services));
    ASSERT_TRUE(window->Form_Load());
    window->resize(800, 600);
    window->show();
    QTest::qWait(50);
    EXPECT_EQ(window->lblHotkeys->text().toStdString(), why);
    EXPECT_TRUE(window->lblHotkeys->wordWrap());
    EXPECT_LE(window->minimumSizeHint().width(), 1280);
    EXPECT_LE(window->width(), 1280);
    EXPECT_LE(window->lblHotkeys->width(), window->width());
}

TEST_F(PortalHotkeys, CreateSessionCarriesTheShortcutsForPlasma527) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9")});
    openOnPortal();
    ASSERT_TRUE(bound(1));
    const QJsonArray ids{"ctrl+alt+k", "f9"};
    // What the launcher asked for, whatever the frontend hands on.
    ASSERT_FALSE(bus.sentSessionOptions().isEmpty());
    EXPECT_EQ(bus.sentSessionOptions().last().toArray(), ids);
    // Debian 12's frontend hands the option on to the desktop; 1.20 drops
    // it, as it drops every option it does not know, and a frontend that
    // hands it on hands it whole.
    const QJsonValue got = bus.sessionOptions().last();
    if (PortalBus::frontendVersion() < QVersionNumber(1, 17) || !got.isNull()) {
        EXPECT_EQ(got.toArray(), ids);
    }
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+k", "F9"}));
}

TEST_F(PortalHotkeys, NoActiveEntryNoBindingUntilTheFirstOneIs) {
    writeCatalogue({inactiveEntry("Editor", "/bin/editor", "CTRL+ALT+K")});
    FM1& w = openOnPortal();
    QTest::qWait(300);
    // An empty BindShortcuts brings frontends from 1.20 down: none is sent,
    // and no session is opened for nothing.
    EXPECT_EQ(bus.binds().size(), 0);
    EXPECT_EQ(bus.sessionOptions().size(), 0);
    select(0);
    w.Check1->setChecked(true);
    w.acthotkey();
    ASSERT_TRUE(bound(1));
    EXPECT_EQ(bus.lastTriggers(), QStringList{"CTRL+ALT+k"});
    // The last one off again: the session goes, with no empty list.
    select(0);
    w.Check1->setChecked(false);
    w.acthotkey();
    ASSERT_TRUE(waitUntil([&] { return portal->session().isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(bus.binds().size(), 1);
    for (const QJsonValue& b : bus.binds()) EXPECT_FALSE(b.toObject()["shortcuts"].toArray().isEmpty());
}

// However the desktop sends them, Activated signals run an entry no faster
// than a held key repeats at the poll's beat, and a hold whose release
// never comes ends.
TEST_F(PortalHotkeys, ABurstOfActivatedRunsTheEntryAtTheBeatAtMost) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    openOnPortal();
    ASSERT_TRUE(bound(1));
    struct {
        const char* what;
        bool releases;
        unsigned count;
    } rows[] = {{"presses and releases", true, 5000}, {"presses alone, as invokeShortcut sends", false, 10000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        desktop.calls.clear();
        QElapsedTimer clock;
        clock.start();
        bus.burst(QStringLiteral("ctrl+alt+k"), row.count, row.releases);
        ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
        // Long enough for any hold to end by itself.
        QTest::qWait(PortalKeyState::kLongestHoldMs + 800);
        const qsizetype runs = desktop.calls.size();
        EXPECT_GE(runs, 1);
        // (+2: the beat timer is a coarse one, 5% early at most.)
        EXPECT_LE(runs, clock.elapsed() / PortalKeyState::kBeatMs + 2);
        QTest::qWait(400);
        EXPECT_EQ(desktop.calls.size(), runs);   // over
        EXPECT_FALSE(portal->anyDown());
    }
}

TEST_F(PortalHotkeys, AnActivatedWithNoReleaseEndsAfterTheBound) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    openOnPortal();
    ASSERT_TRUE(bound(1));
    bus.activate(QStringLiteral("ctrl+alt+k"));
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    QTest::qWait(PortalKeyState::kLongestHoldMs + 500);
    const qsizetype runs = desktop.calls.size();
    EXPECT_GE(runs, 3);   // it repeated
    EXPECT_LE(runs, PortalKeyState::kLongestHoldMs / PortalKeyState::kBeatMs + 2);
    QTest::qWait(400);
    EXPECT_EQ(desktop.calls.size(), runs);
    EXPECT_FALSE(portal->anyDown());
}

TEST_F(PortalHotkeys, ATapRunsOnceAndARepeatedActivatedKeepsTheHold) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    openOnPortal();
    ASSERT_TRUE(bound(1));
    bus.activate(QStringLiteral("ctrl+alt+k"));
    bus.deactivate(QStringLiteral("ctrl+alt+k"));
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    QTest::qWait(400);
    EXPECT_EQ(desktop.calls.size(), 1);
    // The desktop's key repeat (Activated again, no release between) keeps a
    // hold going past the bound.
    desktop.calls.clear();
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < PortalKeyState::kLongestHoldMs + 600) {
        bus.activate(QStringLiteral("ctrl+alt+k"));
        QTest::qWait(40);
    }
    EXPECT_TRUE(portal->anyDown());   // past the bound, and still held
    bus.deactivate(QStringLiteral("ctrl+alt+k"));
    const qsizetype runs = desktop.calls.size();
    EXPECT_GE(runs, 3);
    EXPECT_LE(runs, held.elapsed() / PortalKeyState::kBeatMs + 2);
    QTest::qWait(300);
    EXPECT_LE(desktop.calls.size(), runs + 1);
}

TEST_F(PortalHotkeys, TheFrontendRestartedBindsAgainAndTheLineSaysSo) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9")});
    FM1& w = openOnPortal([](std::string* why) -> std::unique_ptr<KeyStateSource> {
        *why = "Hotkeys cannot work: no keyboard can be read.";
        return nullptr;
    });
    ASSERT_TRUE(bound(1));
    const QString firstSession = bus.binds().last().toObject()["session"].toString();
    bus.killFrontend();
    ASSERT_TRUE(waitUntil([&] { return w.lblHotkeys->text().contains("comes back"); }));
    EXPECT_TRUE(portal->session().isEmpty());
    ASSERT_TRUE(bus.startFrontend());
    ASSERT_TRUE(bound(2));
    EXPECT_EQ(bus.lastTriggers(), (QStringList{"CTRL+ALT+k", "F9"}));
    ASSERT_TRUE(waitUntil([&] { return w.lblHotkeys->text().startsWith("Hotkeys work again"); }));
    EXPECT_EQ(w.lblHotkeys->text(), "Hotkeys work again: the desktop's shortcuts portal is back.");
    w.timmer2();
    EXPECT_EQ(w.picNotifier->toolTip(),
              "Vantrel,Right click to select\nHotkeys work again: the desktop's shortcuts portal is back.");
    // The new frontend's session fires.
    bus.activate(QStringLiteral("f9"));
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    bus.deactivate(QStringLiteral("f9"));
    EXPECT_EQ(desktop.calls.front().target, "/bin/mail");
    EXPECT_NE(bus.binds().last().toObject()["session"].toString(), firstSession);
}

// The source goes while its requests are still out: their answers, late,
// find nothing of it (the sanitizer build sees any use after free).
TEST_F(PortalHotkeys, ASourceDestroyedWithRequestsOutLeavesNothingBehind) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    for (int round = 0; round < 5; ++round) {
        std::string why;
        auto source = PortalKeyState::open(bus.connection(), &why);
        ASSERT_TRUE(source) << why;
        source->bindShortcuts({Shortcut{"ctrl+alt+k", "Editor", "CTRL+ALT+k", "CTRL+ALT+K", {0x11, 0x12, 'K'}}});
        source.reset();
        QTest::qWait(30 * round);
    }
    // A source opened after them binds as ever.
    std::string why;
    auto source = PortalKeyState::open(bus.connection(), &why);
    ASSERT_TRUE(source) << why;
    source->bindShortcuts({Shortcut{"ctrl+alt+k", "Editor", "CTRL+ALT+k", "CTRL+ALT+K", {0x11, 0x12, 'K'}}});
    ASSERT_TRUE(waitUntil([&] { return !bus.binds().isEmpty(); }));
    EXPECT_EQ(bus.lastTriggers(), QStringList{"CTRL+ALT+k"});
}
