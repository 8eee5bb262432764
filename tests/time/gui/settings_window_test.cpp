// The Time Settings window: which list opens, the interval rules as the
// user types them, Apply with the schedule running and stopped, the save
// question, and the host test against loopback peers.
#include "fixture.h"

#include "frmSettings.h"
#include "hostlists.h"
#include "pictures.h"
#include "spokennames.h"
#include "validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>

class SettingsWindow : public TimeWindowTest {
protected:
    std::unique_ptr<frmSettings> settings;

    frmSettings& open(const QString& host = "127.0.0.1", int interval = 3) {
        settings.reset();  // before its parent window goes
        storeSettings(host, interval);
        load();
        settings = std::make_unique<frmSettings>(*window);
        settings->show();
        return *settings;
    }
    const FakeDialogs::Shown* lastMessage() const { return dialogs.last(); }
};

TEST_F(SettingsWindow, OpensCleanWithTheCurrentSettings) {
    zone.info = {1, 300, -60};
    frmSettings& s = open("127.0.0.1", 1);
    EXPECT_EQ(s.windowTitle(), "Time Settings");
    EXPECT_EQ(s.lblTimeZone->text(), "GMT minus 5 hours");
    EXPECT_EQ(s.txtInterval->text(), "1");
    EXPECT_EQ(s.lblMinute->text(), "minute");
    EXPECT_EQ(s.lblComputerName->text(), QString::fromStdString(window->general.computerName));
    EXPECT_FALSE(s.chkAutoStart->isChecked());
    EXPECT_FALSE(s.cmdOK->isEnabled());
    EXPECT_FALSE(s.cmdApply->isEnabled());
    EXPECT_TRUE(s.cmdOK->isDefault());
    EXPECT_EQ(s.cboServers[0]->count(), 38);
    EXPECT_EQ(s.cboServers[1]->count(), 53);
    EXPECT_EQ(s.ProgressBar1->maximum(), 10);
    EXPECT_EQ(s.ProgressBar1->value(), 0);
    EXPECT_EQ(s.cmdTest->text(), "&Test");
}

TEST_F(SettingsWindow, ListChoiceOnOpening) {
    const QString secondaryHost = QString::fromUtf8(validation::hostOfEntry(hostlists::secondary()[3]).c_str());
    struct Case {
        QString host;
        int active;
    };
    for (const Case& c : {Case{secondaryHost, 1}, Case{modRegistry::kDefaultHost, 0}, Case{"my.own.server", 0}}) {
        frmSettings& s = open(c.host);
        const int other = 1 - c.active;
        EXPECT_TRUE(s.Option1[c.active]->isChecked()) << c.host.toStdString();
        EXPECT_EQ(s.cboServers[c.active]->currentText(), c.host);
        EXPECT_TRUE(s.cboServers[c.active]->isEnabled());
        EXPECT_FALSE(s.cboServers[other]->isEnabled());
        EXPECT_EQ(s.cboServers[other]->currentText(), "");
        EXPECT_FALSE(s.cmdApply->isEnabled());
    }
}

TEST_F(SettingsWindow, OptionClickSwitchesListsAndPickingAnEntryIsAChange) {
    frmSettings& s = open("my.own.server");
    s.Option1[1]->click();
    EXPECT_TRUE(s.cboServers[1]->isEnabled());
    EXPECT_FALSE(s.cboServers[0]->isEnabled());
    EXPECT_EQ(s.cboServers[0]->currentText(), "");
    EXPECT_TRUE(s.cmdApply->isEnabled()) << "emptying a list that held text is a change";

    frmSettings& clean = open(modRegistry::kDefaultHost);
    clean.cboServers[0]->setCurrentIndex(2);
    EXPECT_TRUE(clean.cmdOK->isEnabled());
    EXPECT_TRUE(clean.cmdApply->isEnabled());
}

TEST_F(SettingsWindow, IntervalValidationTable) {
    struct Case {
        const char* text;
        const char* liveCaption;
        int accepted;  // 0: refused with the 1440 message
    };
    const Case cases[] = {
        {"0", "(invalid)", 0}, {"1441", "(invalid)", 0}, {"abc", "(invalid)", 0},
        {"1", "minute", 1},    {"1440", "minutes", 1440}, {"2.5", "(invalid)", 2},
    };
    for (const Case& c : cases) {
        frmSettings& s = open("127.0.0.1", 7);
        s.txtInterval->clear();
        QTest::keyClicks(s.txtInterval, c.text);
        EXPECT_EQ(s.lblMinute->text(), c.liveCaption) << c.text;
        EXPECT_TRUE(s.cmdApply->isEnabled());
        const qsizetype before = dialogs.shown.size();
        s.cmdApply->click();
        if (c.accepted) {
            EXPECT_EQ(dialogs.shown.size(), before) << c.text;
            EXPECT_EQ(window->general.interval, c.accepted) << c.text;
            EXPECT_EQ(stored(modRegistry::kInterval), std::to_string(c.accepted)) << c.text;
            EXPECT_FALSE(s.cmdApply->isEnabled());
        } else {
            ASSERT_EQ(dialogs.shown.size(), before + 1) << c.text;
            EXPECT_EQ(lastMessage()->title, "Error");
            EXPECT_EQ(lastMessage()->text, "You must specify an interval between 1 and 1440 minutes");
            EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Warning);
            EXPECT_EQ(window->general.interval, 7) << c.text;
            EXPECT_EQ(stored(modRegistry::kInterval), "7");
            EXPECT_TRUE(s.cmdApply->isEnabled());
        }
    }
}

TEST_F(SettingsWindow, EmptyHostIsRefused) {
    // Blanks alone name no host either.
    for (const char* text : {"", "   "}) {
        frmSettings& s = open();
        s.cboServers[0]->setEditText(text);
        s.cmdApply->click();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->text, "You must select a host.") << '"' << text << '"';
        EXPECT_EQ(stored(modRegistry::kHost), "127.0.0.1");
        EXPECT_EQ(window->general.currentHost, "127.0.0.1");
        s.cmdTest->click();
        EXPECT_EQ(lastMessage()->text, "You must select a host to test.");
        EXPECT_EQ(s.cmdTest->text(), "&Test");
    }
}

TEST_F(SettingsWindow, ApplyWhileStoppedStoresAndUpdatesTheMainWindowWithoutAnExchange) {
    frmSettings& s = open();
    window->txtStatus->setText("old status");
    s.cboServers[0]->setEditText("localhost (127.0.0.1)");
    s.txtInterval->setText("1");
    s.chkAutoMinimize->setChecked(true);
    s.cmdApply->click();
    EXPECT_EQ(stored(modRegistry::kHost), "localhost");
    EXPECT_EQ(stored(modRegistry::kInterval), "1");
    EXPECT_EQ(stored(modRegistry::kMinimize), "1");
    EXPECT_EQ(stored(modRegistry::kServerMode), "0");
    EXPECT_EQ(window->general.minimize, 1);
    EXPECT_EQ(window->lblHost->text(), "localhost");
    EXPECT_EQ(window->lblInterval->text(), "1 minute");
    EXPECT_EQ(window->txtStatus->text(), "");
    EXPECT_EQ(window->trayIcon->toolTip(), "Orvane - localhost");
    EXPECT_EQ(window->Winsock1.remoteHost(), "localhost");
    EXPECT_EQ(window->Winsock1.state(), 0);
    EXPECT_FALSE(window->Timer1.isActive());
    QTest::qWait(50);
    EXPECT_EQ(peer.connections, 0);
}

TEST_F(SettingsWindow, TheProtocolIsChosenBesideTheHostAndStoredOnApply) {
    frmSettings& s = open();
    ASSERT_EQ(s.cboProtocol->count(), 3);  // Time Protocol, NTP, NTS
    EXPECT_EQ(s.cboProtocol->currentText(), "Time Protocol");  // a store without the value
    s.cboProtocol->setCurrentIndex(s.cboProtocol->findText("NTP"));
    EXPECT_TRUE(s.cmdApply->isEnabled());
    s.cmdApply->click();
    EXPECT_EQ(stored(modRegistry::kProtocol), "ntp");
    EXPECT_EQ(window->Winsock1.protocol(), modGeneral::Protocol::Ntp);
    settings.reset();
    settings = std::make_unique<frmSettings>(*window);
    EXPECT_EQ(settings->cboProtocol->currentText(), "NTP");
    EXPECT_FALSE(settings->cmdApply->isEnabled());
}

TEST_F(SettingsWindow, ApplyWhileStoppedRedoesAnExchangeStillInFlight) {
    peer.silent = true;
    frmSettings& s = open();
    window->cmdOK->click();  // Start
    ASSERT_TRUE(waitForConnections(1));
    window->cmdOK->click();  // Stop leaves the attempt in flight
    ASSERT_GT(window->Winsock1.state(), 0);
    peer.silent = false;
    s.txtInterval->setText("5");
    s.cmdApply->click();
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(peer.connections, 2);
    EXPECT_EQ(window->txtStatus->text(), "Synchronized with 127.0.0.1");
    EXPECT_FALSE(window->Timer1.isActive());
}

TEST_F(SettingsWindow, ApplyWhileRunningExchangesAtOnceWithTheNewHost) {
    frmSettings& s = open("127.0.0.2");
    window->cmdOK->click();
    window->Timer1_Timer();
    s.cboServers[0]->setEditText("127.0.0.1");
    s.cmdApply->click();
    EXPECT_TRUE(window->Timer1.isActive());
    EXPECT_EQ(window->general.ScheduleCounter, 1) << "Apply does not reset the count";
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(window->txtStatus->text(), "Synchronized with 127.0.0.1");
}

TEST_F(SettingsWindow, ServerModeSwitchesOnApply) {
    const quint16 port = closedPort();
    storeSettings("127.0.0.1", 3, 0, 0, -1, port);
    load();
    frmSettings s(*window);
    s.chkServerMode->setChecked(true);
    s.cmdApply->click();
    EXPECT_EQ(stored(modRegistry::kServerMode), "1");
    EXPECT_TRUE(window->sckServer.isListening());
    EXPECT_TRUE(window->lblServerMode->text().startsWith("Serving as "));
    s.chkServerMode->setChecked(false);
    s.cmdApply->click();
    EXPECT_FALSE(window->sckServer.isListening());
    EXPECT_EQ(window->lblServerMode->text(), "Inactive");
}

TEST_F(SettingsWindow, AutoStartEntryFollowsTheBox) {
    frmSettings& s = open();
    s.chkAutoStart->setChecked(true);
    s.cmdOK->click();
    EXPECT_TRUE(modRegistry::autoStartMatches(services->programPath));
    frmSettings again(*window);
    EXPECT_TRUE(again.chkAutoStart->isChecked());
    again.chkAutoStart->setChecked(false);
    again.cmdApply->click();
    EXPECT_FALSE(QFile::exists(home.filePath("autostart/org.kelmar.Orvane.desktop")));
}

TEST_F(SettingsWindow, ASaveThatFailsIsToldAndTheChoiceStillApplies) {
    frmSettings& s = open();
    // A store below a plain file can never be written, not even by root.
    QFile blocker(home.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    services->store = ProfileFile(home.filePath("blocker/Orvane.ini").toStdString());
    qputenv("XDG_CONFIG_HOME", home.filePath("blocker").toUtf8());
    s.chkAutoStart->setChecked(true);
    s.cboServers[0]->setEditText("localhost");
    s.cmdApply->click();
    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[dialogs.shown.size() - 2].text,
              "The settings could not be saved in " + home.filePath("blocker/Orvane.ini") + ".");
    EXPECT_TRUE(lastMessage()->text.startsWith("The autostart entry ")) << lastMessage()->text.toStdString();
    EXPECT_EQ(window->lblHost->text(), "localhost");
}

TEST_F(SettingsWindow, SaveQuestionOnClosingWithChanges) {
    struct Case {
        Dialogs::Answer answer;
        bool staysOpen;
        std::string storedInterval;
    };
    for (const Case& c : {Case{Dialogs::Answer::Cancel, true, "3"}, Case{Dialogs::Answer::No, false, "3"},
                          Case{Dialogs::Answer::Yes, false, "9"}}) {
        frmSettings& s = open();
        s.txtInterval->setText("9");
        dialogs.messageAnswers.push_back(c.answer);
        s.cmdClose->click();
        ASSERT_NE(lastMessage(), nullptr);
        EXPECT_EQ(lastMessage()->title, "Time");
        EXPECT_EQ(lastMessage()->text, "Do you want to save changes?");
        EXPECT_EQ(lastMessage()->buttons, Dialogs::Buttons::YesNoCancel);
        EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Question);
        EXPECT_EQ(s.isVisible(), c.staysOpen);
        EXPECT_EQ(stored(modRegistry::kInterval), c.storedInterval);
    }

    // Without changes nothing is asked; a refused Yes keeps what was typed.
    frmSettings& clean = open();
    const qsizetype before = dialogs.shown.size();
    clean.reject();
    EXPECT_EQ(dialogs.shown.size(), before);
    EXPECT_FALSE(clean.isVisible());

    frmSettings& bad = open();
    bad.txtInterval->setText("0");
    dialogs.messageAnswers.push_back(Dialogs::Answer::Yes);
    bad.reject();
    EXPECT_EQ(lastMessage()->text, "You must specify an interval between 1 and 1440 minutes");
    EXPECT_TRUE(bad.isVisible());
    EXPECT_EQ(bad.txtInterval->text(), "0");
}

TEST_F(SettingsWindow, ExplanationMessage) {
    frmSettings& s = open();
    // It explains the two host lists, so it stands beside them, not on the Protocol row.
    const auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
    const int middle = top(s.cmdExplain) + s.cmdExplain->height() / 2;
    EXPECT_GE(middle, top(s.cboServers[0]));
    EXPECT_LE(middle, top(s.cboServers[1]) + s.cboServers[1]->height());
    EXPECT_GE(top(s.cboProtocol), top(s.cmdExplain) + s.cmdExplain->height())
        << "the Explanation button shares the Protocol row";
    s.cmdExplain->click();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, "Orvane");
    EXPECT_TRUE(lastMessage()->text.startsWith("As the load on the hosts supporting NTP primary (stratum 1)"));
    EXPECT_TRUE(lastMessage()->text.endsWith("the secondary servers may be just as reliable."));
}

TEST_F(SettingsWindow, HostTestSuccessShowsTheTimeWithTheBarFull) {
    frmSettings& s = open("my.own.server");
    s.cboServers[0]->setEditText("127.0.0.1 (loopback)");
    int progressWhileShown = -1;
    dialogs.whileShown = [&] { progressWhileShown = s.ProgressBar1->value(); };
    s.cmdTest->click();
    EXPECT_EQ(s.cmdTest->text(), "&Stop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.cmdTest->text() == "&Test"; }, 15000));
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->title, "Host validated.");
    EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Information);
    const LocalDateTime received{2000, 1, 1, 0, 0, 0};
    EXPECT_TRUE(lastMessage()->text.startsWith("Response from 127.0.0.1\r\n\r\nDate:  " + formatLongDate(received) +
                                                "\r\nTime:  " + formatTimeOfDay(received) +
                                                "\r\n\r\nAnswers:  Time Protocol\r\n\r\nNTS: not offered ("))
        << lastMessage()->text.toStdString();
    EXPECT_EQ(progressWhileShown, 10);
    EXPECT_EQ(s.ProgressBar1->value(), 0);
    EXPECT_TRUE(clock.calls.empty()) << "a test never sets the clock";
    EXPECT_EQ(window->general.currentHost, "my.own.server") << "a test changes no setting";
    EXPECT_EQ(stored(modRegistry::kHost), "my.own.server");
}

TEST_F(SettingsWindow, HostTestTimesOutAtTheEleventhTick) {
    peer.silent = true;
    frmSettings& s = open();
    s.cmdTest->click();
    ASSERT_TRUE(waitForConnections(1));
    for (int tick = 1; tick <= 10; ++tick) {
        s.hostTest.Timer1_Timer();
        EXPECT_EQ(s.ProgressBar1->value(), tick);
    }
    const qsizetype before = dialogs.shown.size();
    s.hostTest.Timer1_Timer();
    ASSERT_EQ(dialogs.shown.size(), before + 1);
    EXPECT_EQ(lastMessage()->title, "Host not useable.");
    EXPECT_EQ(lastMessage()->text, "No or slow response from host.");
    EXPECT_EQ(lastMessage()->icon, Dialogs::Icon::Warning);
    EXPECT_EQ(s.ProgressBar1->value(), 0);
    EXPECT_EQ(s.cmdTest->text(), "&Test");
    EXPECT_FALSE(s.hostTest.Timer1.isActive());
}

TEST_F(SettingsWindow, HostTestErrorAndStop) {
    frmSettings& s = open();
    s.cboServers[0]->setEditText("127.0.0.1");
    s.hostTest.setRemotePort(closedPort());
    s.cmdTest->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.cmdTest->text() == "&Test"; }, 15000));
    EXPECT_EQ(lastMessage()->title, "Host not useable.");
    EXPECT_TRUE(lastMessage()->text.startsWith("Error: ")) << lastMessage()->text.toStdString();
    EXPECT_EQ(s.ProgressBar1->value(), 0);

    peer.silent = true;
    s.hostTest.setRemotePort(peer.port());
    s.cmdTest->click();
    s.hostTest.Timer1_Timer();
    EXPECT_EQ(s.ProgressBar1->value(), 1);
    s.cmdTest->click();  // "&Stop"
    EXPECT_EQ(s.cmdTest->text(), "&Test");
    EXPECT_EQ(s.ProgressBar1->value(), 0);
    EXPECT_FALSE(s.hostTest.Timer1.isActive());
}

TEST_F(SettingsWindow, ScreenReadersNameEachControlByItsOwnCaption) {
    frmSettings& s = open();
    const struct {
        QWidget* control;
        const char* name;
    } cases[] = {{s.cboServers[0], "Primary Servers:"},
                 {s.cboServers[1], "Secondary Servers:"},
                 {s.txtInterval, "Synchronize every"},
                 {s.ProgressBar1, "Test progress"}};
    for (const auto& c : cases) {
        EXPECT_EQ(spokenName(c.control).toStdString(), c.name) << c.control->objectName().toStdString();
        // The e2e scripts find controls by their names as descriptions.
        EXPECT_EQ(c.control->accessibleDescription(), c.control->objectName());
    }
    EXPECT_EQ(controlsWithoutTheirOwnName(&s), std::vector<std::string>{});
    EXPECT_EQ(controlsWithoutTheirOwnName(window.get()), std::vector<std::string>{});
}
