// The main window: start-up, the schedule driven tick by tick, the outcome
// of exchanges with a real loopback peer, server mode, tray and exit.
#include "chronypeer.h"
#include "fixture.h"
#include "offsetserver.h"

#include "machine.h"
#include "pictures.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>

using MainWindow = TimeWindowTest;

TEST_F(MainWindow, FirstRunWritesDefaultsAndWaitsForStart) {
    frmMain& w = load();
    EXPECT_EQ(stored(modRegistry::kHost), modRegistry::kDefaultHost);
    EXPECT_EQ(w.windowTitle(), "Time");
    EXPECT_EQ(w.lblHost->text(), modRegistry::kDefaultHost);
    EXPECT_EQ(w.lblInterval->text(), "3 minutes");
    EXPECT_EQ(w.lblLastSync->text(), "");
    EXPECT_EQ(w.lblTime->text(), formatTimeOfDay(clock.current));
    EXPECT_EQ(w.lblServerMode->text(), "Inactive");
    EXPECT_EQ(w.cmdOK->text(), "&Start");
    EXPECT_TRUE(w.cmdOK->isDefault());
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_EQ(w.Timer1.interval(), 60000);
    EXPECT_TRUE(w.Timer2.isActive());
    EXPECT_EQ(w.Winsock1.state(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.trayIcon->toolTip(), QString("Orvane - ") + modRegistry::kDefaultHost);

    clock.current.second = 42;
    w.Timer2_Timer();
    EXPECT_EQ(w.lblTime->text(), formatTimeOfDay(clock.current));
}

TEST_F(MainWindow, IntervalCaptionSingularOnlyForOne) {
    for (auto [interval, caption] : {std::pair{1, "1 minute"}, {2, "2 minutes"}, {1440, "1440 minutes"}}) {
        storeSettings("127.0.0.1", interval);
        EXPECT_EQ(load().lblInterval->text(), caption);
    }
}

TEST_F(MainWindow, ScheduleAtIntervalThreeExchangesAtZeroThreeAndSixMinutes) {
    storeSettings("127.0.0.1", 3);
    frmMain& w = load();
    QTest::keyClick(w.txtStatus, Qt::Key_Return);  // Enter presses Start, the default button
    EXPECT_EQ(w.cmdOK->text(), "&Stop");
    EXPECT_TRUE(w.Timer1.isActive());
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(peer.connections, 1);
    EXPECT_EQ(w.txtStatus->text(), "Synchronized with 127.0.0.1");
    EXPECT_EQ(w.lblLastSync->text(), formatTimeOfDay({2000, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(clock.calls.empty()) << "the clock already showed the server's second";

    for (int minute = 1; minute <= 6; ++minute) {
        w.txtStatus->clear();
        w.Timer1_Timer();
        const bool exchange = minute % 3 == 0;
        EXPECT_EQ(w.Winsock1.state() > 0, exchange) << "minute " << minute;
        if (exchange) {
            ASSERT_TRUE(waitForStatus()) << "minute " << minute;
            EXPECT_EQ(w.txtStatus->text(), "Synchronized with 127.0.0.1");
        }
        EXPECT_EQ(w.general.ScheduleCounter, minute % 3);
    }
    EXPECT_EQ(peer.connections, 3);

    // Stop, then Start again: the count starts from 0 with an exchange at once.
    w.Timer1_Timer();
    w.cmdOK->click();
    EXPECT_EQ(w.cmdOK->text(), "&Start");
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_EQ(w.txtStatus->text(), "");
    w.cmdOK->click();
    EXPECT_EQ(w.general.ScheduleCounter, 0);
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(peer.connections, 4);
    w.Timer1_Timer();
    w.Timer1_Timer();
    EXPECT_EQ(w.Winsock1.state(), 0);
    w.Timer1_Timer();
    EXPECT_GT(w.Winsock1.state(), 0);
}

TEST_F(MainWindow, ACountAboveAShortenedIntervalStillExchanges) {
    storeSettings("127.0.0.1", 10);
    frmMain& w = load();
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());
    for (int i = 0; i < 5; ++i) w.Timer1_Timer();
    w.general.interval = 3;  // as Apply leaves it: the count is not reset
    w.Timer1_Timer();
    EXPECT_GT(w.Winsock1.state(), 0);
    EXPECT_EQ(w.general.ScheduleCounter, 0);
}

TEST_F(MainWindow, ClockThatDiffersIsSetDateFirst) {
    storeSettings("127.0.0.1", 3);
    clock.current = {2024, 6, 30, 12, 0, 0};
    frmMain& w = load();
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());
    ASSERT_EQ(clock.calls.size(), 2u);
    EXPECT_EQ(clock.calls[0].what, 'd');
    EXPECT_EQ(clock.calls[0].a, 2000);
    EXPECT_EQ(clock.calls[1].what, 't');
    EXPECT_EQ(w.txtStatus->text(), "Synchronized with 127.0.0.1");
    EXPECT_FALSE(w.trayShowsErrorIcon());
}

// A server 2000 s off: Start asks before stepping (Yes steps, No leaves
// the clock); the schedule's own exchanges never ask and never step.
TEST_F(MainWindow, StartAsksBeforeAStepPastThePanicThreshold) {
    OffsetServer server;
    server.set({.offsetNanos = 2000LL * 1000000000LL});
    for (const Dialogs::Answer answer : {Dialogs::Answer::Yes, Dialogs::Answer::No}) {
        SCOPED_TRACE(answer == Dialogs::Answer::Yes ? "yes" : "no");
        clock.moves.clear();
        clock.shiftNanos = 0;
        dialogs.shown.clear();
        dialogs.messageAnswers = {answer};
        storeSettings("127.0.0.1", 3, 0, 0, server.port());
        store().write(modRegistry::kSettingsKey, modRegistry::kProtocol, "ntp");
        frmMain& w = load();
        w.Winsock1.ntpRequest().setOptions({4, 20, 300});
        w.cmdOK->click();
        ASSERT_TRUE(waitForStatus());
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Question);
        EXPECT_EQ(dialogs.shown[0].buttons, Dialogs::Buttons::YesNo);
        EXPECT_TRUE(dialogs.shown[0].text.contains("+2000 s from this clock (more than 1000 s)"))
            << dialogs.shown[0].text.toStdString();
        if (answer == Dialogs::Answer::Yes) {
            EXPECT_TRUE(w.txtStatus->text().startsWith("Synchronized with 127.0.0.1 (offset +2000")) << w.txtStatus->text().toStdString();
            ASSERT_EQ(clock.moves.size(), 1u);
            EXPECT_EQ(clock.moves[0].what, 's');
        } else {
            EXPECT_EQ(w.txtStatus->text(), "127.0.0.1: The server's time differs from this clock by +2000 s, more "
                                           "than 1000 s; the clock was not set.");
            EXPECT_TRUE(clock.moves.empty());
            EXPECT_EQ(w.trayIcon->toolTip(), "Orvane - 127.0.0.1: clock not set");
        }
    }
}

TEST_F(MainWindow, WithNtpAndChronydTheStatusAndTipSayTheOffset) {
    ChronyPeer chrony;
    std::string why;
    ASSERT_TRUE(chrony.start(why)) << why;
    storeSettings("127.0.0.1", 3, 0, 0, chrony.port());
    store().write(modRegistry::kSettingsKey, modRegistry::kProtocol, "ntp");
    frmMain& w = load();
    w.Winsock1.ntpRequest().setOptions({4, 20, 300});
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());
    const QString status = w.txtStatus->text();
    ASSERT_TRUE(status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status.toStdString();
    const double offsetMs = status.section("offset ", 1).section(' ', 0, 0).toDouble();
    EXPECT_LT(std::abs(offsetMs), 5.0) << status.toStdString();
    EXPECT_TRUE(status.contains(QRegularExpression(R"(\(offset [+-]\d+\.\d ms, delay \d+\.\d ms\)$)")))
        << status.toStdString();
    EXPECT_EQ(w.trayIcon->toolTip(), ("Orvane - 127.0.0.1 " + status.mid(status.indexOf('('))).left(63));
    EXPECT_FALSE(w.trayShowsErrorIcon());
}

TEST_F(MainWindow, FailuresShowInTheStatusWithTheErrorIconAndTheScheduleGoesOn) {
    storeSettings("127.0.0.1", 1, 0, 0, closedPort());
    frmMain& w = load();
    w.lblLastSync->setText("earlier");
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());
    EXPECT_TRUE(w.txtStatus->text().startsWith("Error: ")) << w.txtStatus->text().toStdString();
    EXPECT_TRUE(w.trayShowsErrorIcon());
    EXPECT_EQ(w.trayIcon->toolTip(), "Orvane - 127.0.0.1: clock not set");
    EXPECT_EQ(w.lblLastSync->text(), "earlier");
    EXPECT_TRUE(w.Timer1.isActive());

    // A clock that may not be set is an error too, never "Synchronized".
    clock.current = {2024, 6, 30, 12, 0, 0};
    clock.nextResult = Status::failure(1, "Operation not permitted");
    w.Winsock1.setRemotePort(peer.port());
    w.txtStatus->clear();
    w.Timer1_Timer();
    ASSERT_TRUE(waitForStatus());
    EXPECT_TRUE(w.txtStatus->text().startsWith("Error: 1, ")) << w.txtStatus->text().toStdString();
    EXPECT_TRUE(w.trayShowsErrorIcon());
    // The tip never reads like a sync when the clock stayed as it was.
    EXPECT_EQ(w.trayIcon->toolTip(), "Orvane - 127.0.0.1: clock not set");
    // The whole message is on show, the server's time included, however long.
    const QString longText = w.txtStatus->text() + QString(" and the rest of a long reason").repeated(6);
    w.setStatus(longText);
    w.show();
    QTest::qWait(50);
    EXPECT_TRUE(w.txtStatus->text().endsWith(QString("; the server's time is ") + formatTimeOfDay({2000, 1, 1, 0, 0, 0}) +
                                             QString(" and the rest of a long reason").repeated(6)));
    EXPECT_GE(w.txtStatus->height(), w.txtStatus->heightForWidth(w.txtStatus->width()));
    EXPECT_GT(w.txtStatus->heightForWidth(w.txtStatus->width()), w.txtStatus->fontMetrics().height() * 2);
    EXPECT_EQ(w.txtStatus->toolTip(), longText);

    // The next good reply brings the window's own icon back.
    clock.nextResult = {};
    clock.current = {2000, 1, 1, 0, 0, 0};
    w.txtStatus->clear();
    w.Timer1_Timer();
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(w.txtStatus->text(), "Synchronized with 127.0.0.1");
    EXPECT_FALSE(w.trayShowsErrorIcon());
}

// The status line is a read-only text box, to screen readers (named by its
// caption, its text read through the text interface) and to the keyboard,
// and every line of a long message is in sight at any width.
TEST_F(MainWindow, StatusLineIsAReadOnlyTextBoxWithEveryLineInSight) {
    frmMain& w = load();
    const QString message =
        "Error: 1, Cannot set the clock: Operation not permitted. Grant the right once with: sudo setcap "
        "cap_sys_time,cap_net_bind_service+ep /opt/orvane/bin/time; the server's time is 00:00:00";
    w.setStatus(message);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.txtStatus);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_TRUE(face->state().readOnly);
    EXPECT_EQ(w.txtStatus->cursorWidth(), 0) << "a read-only box shows no blinking text cursor";
    EXPECT_EQ(face->text(QAccessible::Name), "Status:");
    EXPECT_EQ(face->text(QAccessible::Description), "txtStatus");
    ASSERT_NE(face->textInterface(), nullptr);
    EXPECT_EQ(face->textInterface()->text(0, face->textInterface()->characterCount()), message);

    // As tall as its lines: all of them in sight, and a line less hides one.
    for (int width : {400, 520, 700, 1400}) {
        const int height = w.txtStatus->heightForWidth(width);
        w.txtStatus->resize(width, height);
        EXPECT_EQ(w.txtStatus->verticalScrollBar()->maximum(), 0) << "width " << width;
        w.txtStatus->resize(width, height - w.txtStatus->fontMetrics().lineSpacing());
        EXPECT_GT(w.txtStatus->verticalScrollBar()->maximum(), 0) << "width " << width;
    }

    // Typing changes nothing; Tab moves on; Return presses Start.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txtStatus->setFocus();
    QTest::keyClicks(w.txtStatus, "typed");
    QTest::keyClick(w.txtStatus, Qt::Key_Backspace);
    EXPECT_EQ(w.txtStatus->text(), message);
    QTest::keyClick(w.txtStatus, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.txtStatus);
    EXPECT_EQ(w.txtStatus->text(), message);
}

TEST_F(MainWindow, MinimiseFlagStartsTheScheduleAtOnceOutOfSight) {
    storeSettings("127.0.0.1", 3, 1);
    frmMain& w = load();
    EXPECT_EQ(w.cmdOK->text(), "&Stop");
    EXPECT_TRUE(w.Timer1.isActive());
    EXPECT_TRUE(!w.isVisible() || w.isMinimized());
    ASSERT_TRUE(waitForStatus());
    EXPECT_EQ(peer.connections, 1);
    w.mnuOpen_Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(MainWindow, TrayMenuHasOpenAsBoldDefault) {
    frmMain& w = load();
    QStringList captions;
    for (QAction* action : w.trayMenu->actions()) captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, (QStringList{"&Open", "&About", "-", "E&xit"}));
    EXPECT_EQ(w.trayMenu->defaultAction(), w.mnuOpen);
    EXPECT_TRUE(w.mnuOpen->font().bold());
    EXPECT_EQ(w.trayIcon->contextMenu(), w.trayMenu);
    // The tip field holds 63 characters.
    w.setTrayTip("Orvane - " + QString(100, 'h'));
    EXPECT_EQ(w.trayIcon->toolTip().size(), 63);
}

TEST_F(MainWindow, ExitAsksAndCancelKeepsTheProgram) {
    storeSettings("127.0.0.1", 3);
    frmMain& w = load();
    QSignalSpy ended(&w, &frmMain::ended);
    w.cmdOK->click();
    ASSERT_TRUE(waitForStatus());

    // The close box asks too; Cancel leaves everything as it was.
    dialogs.messageAnswers.push_back(Dialogs::Answer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs.last()->text, "Exit Orvane?");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1.isActive());

    dialogs.messageAnswers.push_back(Dialogs::Answer::Cancel);
    w.cmdExit->click();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Orvane");
    EXPECT_EQ(dialogs.last()->text, "Exit Orvane?");
    EXPECT_EQ(dialogs.last()->buttons, Dialogs::Buttons::OkCancel);
    EXPECT_EQ(dialogs.last()->icon, Dialogs::Icon::Information);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(w.isVisible());
    // Exit stopped the schedule before asking; the caption stays.
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_EQ(w.cmdOK->text(), "&Stop");

    // The tray's E&xit while the window sits hidden in the tray asks too.
    w.hide();
    const qsizetype asked = dialogs.shown.size();
    dialogs.messageAnswers.push_back(Dialogs::Answer::Ok);
    w.mnuExit_Click();
    EXPECT_EQ(dialogs.shown.size(), asked + 1);
    EXPECT_EQ(dialogs.last()->text, "Exit Orvane?");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(w.trayIcon->isVisible());
}

TEST_F(MainWindow, SessionEndExitsWithoutAsking) {
    frmMain& w = load();
    QSignalSpy ended(&w, &frmMain::ended);
    const qsizetype shown = dialogs.shown.size();
    w.endSession();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(dialogs.shown.size(), shown);
    EXPECT_FALSE(w.trayIcon->isVisible());
}

TEST_F(MainWindow, SessionEndWhileTheExitQuestionIsOpenStillExits) {
    frmMain& w = load();
    QSignalSpy ended(&w, &frmMain::ended);
    dialogs.whileShown = [&] { w.endSession(); };
    w.cmdExit->click();  // the question answers Cancel after the session ended
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(MainWindow, ServerModeAnswersFourBytesAndKeepsTheConnectionOpen) {
    const quint16 port = closedPort();
    storeSettings("127.0.0.1", 3, 0, 1, -1, port);
    clock.current = {2000, 1, 1, 0, 0, 0};
    frmMain& w = load();
    EXPECT_EQ(w.lblServerMode->text(), "Serving as " + QString::fromStdString(machine::computerName()));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 4; }, 15000));
    const QByteArray bytes = client.readAll();
    EXPECT_EQ(bytes, QByteArray::fromHex("bc17c200"));
    QTest::qWait(100);  // a closing server would be seen by now
    EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
}

TEST_F(MainWindow, AFailedListenIsShownAndNeverClaimsServing) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    storeSettings("127.0.0.1", 3, 0, 1, -1, holder.serverPort());
    frmMain& w = load();
    EXPECT_EQ(w.lblServerMode->text(), "Inactive");
    EXPECT_TRUE(w.txtStatus->text().startsWith("Error: ")) << w.txtStatus->text().toStdString();
    EXPECT_TRUE(w.txtStatus->text().contains(QString::number(holder.serverPort())));
}

// Help > Contents opens the installed page in the desktop's browser, as the
// other two programs do; without one it says there is no help.
TEST_F(MainWindow, HelpContentsOpensTheHelpPage) {
    const QString folder = home.filePath("help");
    QDir().mkpath(folder);
    QFile page(folder + "/index.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    services->helpFolder = folder;
    frmMain& w = load();
    w.mnucontents->trigger();
    ASSERT_EQ(desktop.calls.size(), 1);
    EXPECT_EQ(desktop.calls[0].what, "open");
    EXPECT_EQ(desktop.calls[0].target, QFileInfo(folder + "/index.html").absoluteFilePath());

    services->helpFolder.clear();
    frmMain& again = load();
    again.mnucontents->trigger();
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->text, "Unable to display Help Contents. There is no Help associated with this project.");
    EXPECT_EQ(desktop.calls.size(), 1);
}

