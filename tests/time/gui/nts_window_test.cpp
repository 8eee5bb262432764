// The windows with NTS against chronyd on loopback: the main window's
// exchange, a man in the middle on the way to chronyd's NTP port, and the
// host test's report of a trusted and an untrusted server.
#include "fixture.h"
#include "frmSettings.h"
#include "ntspeers.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class NtsWindows : public TimeWindowTest {
protected:
    ScratchFolder peerFolder;
    TestPki pki;
    ChronyNtsPeer chrony;

    void SetUp() override {
        TimeWindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(pki.make(peerFolder.path().string(), error)) << error;
    }

    // chronyd on `address`; its key establishment names `ntpServer` for NTP.
    void startChrony(const std::string& address = "127.0.0.1", const std::string& ntpServer = "") {
        std::string error;
        ASSERT_TRUE(chrony.start(peerFolder.path().string(), pki, error, address, ntpServer)) << error;
    }

    void storeNts(const QString& host, const std::string& caFile) {
        storeSettings(host, 3);
        const ProfileFile file = store();
        file.write(modRegistry::kSettingsKey, modRegistry::kProtocol, "nts");
        file.write(modRegistry::kSettingsKey, modRegistry::kNtsPort, std::to_string(chrony.kePort()));
        file.write(modRegistry::kSettingsKey, modRegistry::kNtsCaFile, caFile);
    }

    frmMain& loadQuick() {
        frmMain& w = load();
        NtpRequest::Options quick;
        quick.spacingMs = 20;
        quick.lastWaitMs = 500;
        w.Winsock1.ntpRequest().setOptions(quick);
        return w;
    }
};

}  // namespace

TEST_F(NtsWindows, MainWindowSynchronisesByNts) {
    startChrony();
    storeNts("127.0.0.1", pki.caFile);
    frmMain& w = loadQuick();
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());
    EXPECT_TRUE(w.txtStatus->text().startsWith("Synchronized with 127.0.0.1 (NTS, offset "))
        << w.txtStatus->text().toStdString();
    EXPECT_FALSE(w.trayShowsErrorIcon());
}

TEST_F(NtsWindows, AuthenticReplyThroughTheRelayStepsAClockFiveSecondsFast) {
    // The control for the tampering below: the same path, unaltered.
    startChrony("127.0.0.2", "127.0.0.1");
    UdpRelay relay;
    std::string error;
    ASSERT_TRUE(relay.start(chrony.ntpPort(), error, chrony.ntpPort(), "127.0.0.2")) << error;
    clock.shiftNanos = 5'000'000'000LL;
    storeNts("127.0.0.2", pki.caFile);
    frmMain& w = loadQuick();
    w.Winsock1.BeginSync();
    ASSERT_TRUE(waitForStatus());
    EXPECT_TRUE(w.txtStatus->text().startsWith("Synchronized with 127.0.0.2 (NTS, offset -")) << w.txtStatus->text().toStdString();
    // The key establishment sent NTP elsewhere: the status says where it went.
    EXPECT_TRUE(w.txtStatus->text().endsWith(QStringLiteral(") from 127.0.0.1:%1").arg(chrony.ntpPort())))
        << w.txtStatus->text().toStdString();
    ASSERT_EQ(clock.moves.size(), 1u);
    EXPECT_EQ(clock.moves[0].what, 's');
    EXPECT_NEAR(static_cast<double>(clock.moves[0].nanos), -5e9, 50e6);
}

TEST_F(NtsWindows, TamperedRepliesNeverSetTheClock) {
    // chronyd on 127.0.0.2 sends NTP to 127.0.0.1, where the relay takes
    // its port and passes the datagrams on, altered.
    startChrony("127.0.0.2", "127.0.0.1");
    UdpRelay relay;
    std::string error;
    ASSERT_TRUE(relay.start(chrony.ntpPort(), error, chrony.ntpPort(), "127.0.0.2")) << error;
    clock.shiftNanos = 5'000'000'000LL;  // 5 s fast: an authentic reply would step the clock
    storeNts("127.0.0.2", pki.caFile);

    const struct {
        UdpRelay::Mode mode;
        const char* status;
    } cases[] = {
        {UdpRelay::Mode::AlterTransmit,
         "unauthenticated reply refused from 127.0.0.1 (the reply's authenticator does not verify)"},
        {UdpRelay::Mode::DropAuthenticator,
         "unauthenticated reply refused from 127.0.0.1 (the reply carries no authenticator)"},
        {UdpRelay::Mode::ReplayOld,
         "unauthenticated reply refused from 127.0.0.1 (the reply's identifier is not the request's)"},
    };
    relay.setMode(UdpRelay::Mode::Pass);
    udpExchange(chrony.ntpPort(), ntpClientHeader());  // the reply the relay will replay later
    for (const auto& c : cases) {
        relay.setMode(c.mode);
        // A fresh window each time: NTP asks one host at most every 15 s.
        frmMain& w = loadQuick();
        w.Winsock1.BeginSync();
        ASSERT_TRUE(waitForStatus());
        // Named by the address and port NTP went to, the relay's.
        std::string expected = c.status;
        expected.replace(expected.find("127.0.0.1"), 9, "127.0.0.1:" + std::to_string(chrony.ntpPort()));
        EXPECT_EQ(w.txtStatus->text().toStdString(), expected);
        EXPECT_TRUE(w.trayShowsErrorIcon());
        EXPECT_TRUE(clock.calls.empty() && clock.moves.empty()) << "the clock was set from a forged reply";
    }
    EXPECT_GT(relay.replies(), 0);
}

TEST_F(NtsWindows, NtsIsTheThirdChoiceAndIsStoredOnApply) {
    storeSettings("127.0.0.1", 3);
    load();
    frmSettings s(*window);
    s.show();
    const int nts = s.cboProtocol->findText("NTS");
    ASSERT_GE(nts, 0);
    s.cboProtocol->setCurrentIndex(nts);
    s.cmdApply->click();
    EXPECT_EQ(stored(modRegistry::kProtocol), "nts");
    EXPECT_EQ(window->Winsock1.protocol(), modGeneral::Protocol::Nts);
}

TEST_F(NtsWindows, HostTestReportsTheCertificateOrWhyItIsNotTrusted) {
    startChrony();
    storeNts("127.0.0.1", pki.caFile);
    load();
    auto test = [&](const std::string& caFile) {
        store().write(modRegistry::kSettingsKey, modRegistry::kNtsCaFile, caFile);
        modRegistry::LoadSettings(store(), window->general);
        auto settings = std::make_unique<frmSettings>(*window);
        settings->show();
        settings->cboServers[0]->setEditText("127.0.0.1");
        settings->cmdTest->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return settings->cmdTest->text() == "&Test"; }, 20000));
        return dialogs.shown.isEmpty() ? FakeDialogs::Shown{} : dialogs.shown.back();
    };

    const auto trusted = test(pki.caFile);
    EXPECT_EQ(trusted.title, "Host validated.");
    // The stored Port is the Time Protocol peer's: only NTS (on its own ports) answers by NTP.
    EXPECT_TRUE(trusted.text.contains("Answers:  Time Protocol, NTS (offset ")) << trusted.text.toStdString();
    EXPECT_TRUE(trusted.text.contains("NTS: offered\r\nAlgorithm: AEAD_AES_SIV_CMAC_256\r\n"
                                      "Certificate: CN=127.0.0.1,O=Kelmar Test\r\nExpires: "))
        << trusted.text.toStdString();

    const auto untrusted = test(pki.otherCaFile);
    EXPECT_EQ(untrusted.title, "Host not useable.");
    EXPECT_TRUE(untrusted.text.startsWith("NTS key establishment with 127.0.0.1 failed: certificate not trusted: "))
        << untrusted.text.toStdString();
    EXPECT_TRUE(clock.calls.empty() && clock.moves.empty()) << "a test never sets the clock";
}
