// The launcher's hotkeys on GNOME 48, as its frontend and desktop answer
// (gnome48_frontend.py): the app id registered first, under the name of
// the launcher's desktop entry, and GNOME 48.0's code 2 for a bind that
// worked.
#include "launcherfixture.h"
#include "portalbus.h"
#include "portalkeystate.h"

#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

namespace {

class PortalOnGnome : public LauncherFixture {
protected:
    void SetUp() override { ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString(); }
    void TearDown() override { window.reset(); }

    FM1& openOnPortal() {
        std::string why;
        auto source = PortalKeyState::open(bus.connection(), &why);
        EXPECT_TRUE(source) << why;
        portal = source.get();
        return open(std::move(source));
    }

    PortalBus bus{PortalBus::Desktop::Gnome48};
    PortalKeyState* portal = nullptr;
};

}  // namespace

TEST_F(PortalOnGnome, RegistersItsDesktopIdFirstAndBelievesTheListOverTheCode) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K"), entry("Mail", "/bin/mail", "F9")});
    FM1& w = openOnPortal();
    ASSERT_TRUE(waitUntil([&] { return bus.gnomeBinds().size() >= 1; }));
    const QJsonObject registered = bus.gnomeRegistered();
    EXPECT_EQ(registered.value(bus.connection().baseService()).toString(), QString::fromLatin1(PortalKeyState::kAppId));
    // GNOME accepts only a reverse-DNS id with a desktop file of that name.
    EXPECT_EQ(bus.gnomeBinds().first().toObject()["app_id"].toString(), "org.kelmar.Vantrel");
    EXPECT_EQ(bus.gnomeBinds().first().toObject()["shortcuts"].toArray(), (QJsonArray{"ctrl+alt+k", "f9"}));
    // Answered with 2 and the shortcuts bound: nothing refused.
    QTest::qWait(200);
    EXPECT_TRUE(w.lblHotkeys->text().isEmpty()) << w.lblHotkeys->text().toStdString();
    EXPECT_TRUE(w.lblHotkeys->isHidden());
    bus.gnomeActivate(QStringLiteral("f9"), true);
    bus.gnomeActivate(QStringLiteral("f9"), false);
    ASSERT_TRUE(waitUntil([&] { return !desktop.calls.isEmpty(); }));
    EXPECT_EQ(desktop.calls.front().target, "/bin/mail");
}

TEST_F(PortalOnGnome, ADeclinedApprovalDialogIsARefusal) {
    writeCatalogue({entry("Editor", "/bin/editor", "CTRL+ALT+K")});
    bus.gnomeRefuseAll(true);
    FM1& w = openOnPortal();
    ASSERT_TRUE(waitUntil([&] { return !w.lblHotkeys->text().isEmpty(); }));
    EXPECT_EQ(w.lblHotkeys->text(), "The desktop refused the hotkey CTRL+ALT+K (Editor); the desktop's shortcut "
                                    "settings can assign a key.");
}

TEST_F(PortalOnGnome, ACatalogueWithNothingActiveNeverBindsAnEmptyList) {
    writeCatalogue({inactiveEntry("Editor", "/bin/editor", "CTRL+ALT+K")});
    FM1& w = openOnPortal();
    QTest::qWait(300);
    // An empty list would have ended the service.
    EXPECT_TRUE(bus.connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")));
    EXPECT_TRUE(bus.gnomeBinds().isEmpty());
    select(0);
    w.Check1->setChecked(true);
    w.acthotkey();
    ASSERT_TRUE(waitUntil([&] { return bus.gnomeBinds().size() == 1; }));
}
