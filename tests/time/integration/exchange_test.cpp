// The main window's exchange and the host test over real TCP on loopback:
// against a server scripted here and against xinetd's own time service.
#include "fakeclock.h"
#include "hosttest.h"
#include "pictures.h"
#include "scriptedserver.h"
#include "timeclient.h"
#include "timeproto.h"
#include "xinetdpeer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <ctime>
#include <optional>

namespace {

constexpr int kWaitMs = 30000;  // generous: a loaded machine, a slow resolver
const QByteArray k2000("\xBC\x17\xC2\x00", 4);  // 2000-01-01 00:00:00 UTC

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();  // closed again when `probe` goes
}

struct Exchange : ::testing::Test {
    FakeClock clock;
    FakeTimeZone zone;
    TimeClient client{clock, zone};
    std::optional<TimeClient::Outcome> outcome;
    int outcomes = 0;

    void SetUp() override {
        clock.current = {2010, 6, 15, 12, 30, 0};  // replies of 2000 are in its era
        QObject::connect(&client, &TimeClient::synced, [this](const TimeClient::Outcome& o) {
            outcome = o;
            ++outcomes;
        });
    }
    void sync(const QString& host, quint16 port, int waitMs = kWaitMs) {
        client.setRemoteHost(host);
        client.setRemotePort(port);
        client.BeginSync();
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, waitMs));
    }
};

}  // namespace

TEST_F(Exchange, ReplySetsTheClockByTheZoneRule) {
    struct Case {
        const char* what;
        QByteArray reply;
        TimeZoneInfo zone;
        LocalDateTime before, expected;
    };
    const LocalDateTime off{2010, 6, 15, 12, 30, 0};
    const Case cases[] = {
        {"top bit set", k2000, {1, 0, 0}, off, {2000, 1, 1, 0, 0, 0}},
        {"top bit clear", QByteArray("\x7F\xFF\xFF\xFF", 4), {1, 0, 0}, off, {1968, 1, 20, 3, 14, 7}},
        {"daylight time", k2000, {2, 300, -60}, off, {1999, 12, 31, 20, 0, 0}},
        {"standard time", k2000, {1, 300, -60}, off, {1999, 12, 31, 19, 0, 0}},
        {"failed zone query", k2000, {-1, 300, -60}, off, {1999, 12, 31, 19, 0, 0}},
        {"east of Greenwich", k2000, {1, -60, 0}, off, {2000, 1, 1, 1, 0, 0}},
    };
    ScriptedServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply = c.reply;
        zone.info = c.zone;
        clock.current = c.before;
        clock.calls.clear();
        outcome.reset();
        sync("127.0.0.1", server.port());
        EXPECT_EQ(outcome->status, "Synchronized with 127.0.0.1");
        EXPECT_EQ(outcome->lastSync, formatTimeOfDay(c.expected));
        EXPECT_FALSE(outcome->errorIcon);
        EXPECT_TRUE(outcome->clockSet);
        ASSERT_EQ(clock.calls.size(), 2u);
        EXPECT_EQ(clock.calls[0].what, 'd');  // the date first, then the time
        EXPECT_EQ(clock.calls[1].what, 't');
        EXPECT_EQ(clock.current, c.expected);
        EXPECT_EQ(client.state(), 0);  // closed at once after the reply
    }
}

TEST_F(Exchange, EqualClockIsLeftAloneButTheStatusIsUpdated) {
    ScriptedServer server;
    server.reply = k2000;
    clock.current = {2000, 1, 1, 0, 0, 0};
    sync("localhost", server.port());
    EXPECT_TRUE(clock.calls.empty());
    EXPECT_FALSE(outcome->clockSet);
    EXPECT_EQ(outcome->status, "Synchronized with localhost");
    EXPECT_EQ(outcome->lastSync, formatTimeOfDay(clock.current));
    EXPECT_FALSE(outcome->errorIcon);
}

TEST_F(Exchange, ReplyInTwoPiecesIsWaitedFor) {
    ScriptedServer server;
    server.reply = k2000.left(2);
    server.second = k2000.mid(2);
    server.keepOpen = true;
    clock.current = {2010, 6, 15, 12, 30, 0};
    sync("127.0.0.1", server.port());
    EXPECT_EQ(outcome->status, "Synchronized with 127.0.0.1");
    EXPECT_EQ(clock.current, (LocalDateTime{2000, 1, 1, 0, 0, 0}));
}

TEST_F(Exchange, ConnectionErrorsAreShownAndNeverATime) {
    struct Case { const char* what; QByteArray reply; const char* status; };
    const Case cases[] = {
        {"short reply", QByteArray("\xBC\x17", 2),
         "Error: 10054, The remote host closed the connection after 2 of the 4 bytes of a time reply"},
        {"no reply", QByteArray(),
         "Error: 10054, The remote host closed the connection after 0 of the 4 bytes of a time reply"},
    };
    ScriptedServer server;
    clock.current = {2010, 6, 15, 12, 30, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply = c.reply;
        outcome.reset();
        sync("127.0.0.1", server.port());
        EXPECT_EQ(outcome->status, c.status);
        EXPECT_TRUE(outcome->errorIcon);
        EXPECT_TRUE(outcome->lastSync.isEmpty());
    }
    outcome.reset();
    sync("127.0.0.1", closedPort());
    EXPECT_EQ(outcome->status, "Error: 10061, Connection refused");
    EXPECT_TRUE(outcome->errorIcon);

    outcome.reset();
    sync("orvane-test.invalid", 37, 120000);  // a resolver without network may try for a while
    EXPECT_TRUE(outcome->status.startsWith("Error: 11001, ")) << outcome->status.toStdString();
    EXPECT_TRUE(clock.calls.empty());
}

TEST_F(Exchange, ClockThatCannotBeSetIsAnErrorWithTheRemedy) {
    ScriptedServer server;
    server.reply = k2000;
    clock.current = {2010, 6, 15, 12, 30, 0};
    clock.nextResult = Status::failure(1,
                                       "Cannot set the clock: Operation not permitted. Grant the right once with: "
                                       "sudo setcap cap_sys_time,cap_net_bind_service+ep <path of time>");
    sync("127.0.0.1", server.port());
    EXPECT_TRUE(outcome->status.startsWith("Error: 1, Cannot set the clock: Operation not permitted"));
    // The server's time is shown all the same.
    EXPECT_TRUE(outcome->status.endsWith("+ep " + QCoreApplication::applicationFilePath() +
                                         "; the server's time is " + formatTimeOfDay({2000, 1, 1, 0, 0, 0})))
        << outcome->status.toStdString();
    EXPECT_FALSE(outcome->status.contains("Synchronized"));
    EXPECT_TRUE(outcome->errorIcon);
    EXPECT_TRUE(outcome->lastSync.isEmpty());
    EXPECT_EQ(clock.current, (LocalDateTime{2010, 6, 15, 12, 30, 0}));
}

TEST_F(Exchange, NewAttemptAbandonsOneThatNeverAnswers) {
    ScriptedServer silent;
    silent.keepOpen = true;
    client.setRemoteHost("127.0.0.1");
    client.setRemotePort(silent.port());
    client.BeginSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections == 1; }, kWaitMs));
    EXPECT_GT(client.state(), 0);

    ScriptedServer answering;
    answering.reply = k2000;
    sync("127.0.0.1", answering.port());
    EXPECT_EQ(outcome->status, "Synchronized with 127.0.0.1");
    QTest::qWait(100);  // nothing more may arrive from the abandoned attempt
    EXPECT_EQ(outcomes, 1);
}

TEST_F(Exchange, XinetdTimeServiceSetsTheClockToNow) {
    XinetdTimePeer xinetd;
    std::string why;
    ASSERT_TRUE(xinetd.start(why)) << why;
    clock.current = {1990, 5, 5, 5, 5, 5};
    zone.info = {1, 0, 0};
    sync("127.0.0.1", xinetd.port());
    EXPECT_EQ(outcome->status, "Synchronized with 127.0.0.1");
    const std::int64_t utcNow = static_cast<std::int64_t>(std::time(nullptr)) + 2208988800LL;
    EXPECT_NEAR(static_cast<double>(timeproto::secondsSince1900(clock.current)), static_cast<double>(utcNow), 5.0);
}

namespace {

struct HostTesting : ::testing::Test {
    FakeTimeZone zone;
    FakeClock clock;
    HostTest test{zone, clock};
    std::optional<HostTest::Outcome> outcome;
    int progressAtMessage = -1;
    int ended = 0;
    quint16 ntsPort = closedPort();  // no key establishment there: every report says so

    // What every report of a host without NTS ends with.
    QString noNts() const {
        return QStringLiteral("\r\n\r\nNTS: not offered (cannot connect to 127.0.0.1:%1: Connection refused)")
            .arg(ntsPort);
    }

    void SetUp() override {
        test.setNts(ntsPort, {});
        clock.current = {2010, 6, 15, 12, 0, 0};  // the era of the replies
        QObject::connect(&test, &HostTest::finished, [this](const HostTest::Outcome& o) {
            outcome = o;
            progressAtMessage = test.progress();
        });
        QObject::connect(&test, &HostTest::ended, [this] { ++ended; });
    }
    void run(quint16 port) {
        test.setRemotePort(port);
        test.start("127.0.0.1");
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs));
    }
};

}  // namespace

TEST_F(HostTesting, ReplyValidatesTheHost) {
    ScriptedServer server;
    server.reply = k2000;
    zone.info = {1, -60, 0};
    run(server.port());
    const LocalDateTime local{2000, 1, 1, 1, 0, 0};
    EXPECT_EQ(outcome->title, "Host validated.");
    EXPECT_EQ(outcome->text, "Response from 127.0.0.1\r\n\r\nDate:  " + formatLongDate(local) +
                                 "\r\nTime:  " + formatTimeOfDay(local) + "\r\n\r\nAnswers:  Time Protocol" +
                                 noNts());
    EXPECT_EQ(outcome->icon, Dialogs::Icon::Information);
    EXPECT_TRUE(outcome->validated);
    EXPECT_EQ(progressAtMessage, 10);
    EXPECT_EQ(test.progress(), 0);  // back to 0 once the message is closed
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test.isRunning());
}

TEST_F(HostTesting, EleventhTickGivesUp) {
    ScriptedServer silent;
    silent.keepOpen = true;
    test.setRemotePort(silent.port());
    test.start("127.0.0.1");
    test.Timer1.stop();  // the test drives the ticks
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections == 1; }, kWaitMs));
    for (int tick = 1; tick <= 10; ++tick) {
        test.Timer1_Timer();
        EXPECT_EQ(test.progress(), tick);
        EXPECT_EQ(test.TestCounter(), tick);
    }
    EXPECT_FALSE(outcome.has_value());
    test.Timer1_Timer();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->title, "Host not useable.");
    EXPECT_EQ(outcome->text, "No or slow response from host.");
    EXPECT_EQ(outcome->icon, Dialogs::Icon::Warning);
    EXPECT_EQ(progressAtMessage, 10);
    EXPECT_EQ(test.progress(), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test.isRunning());
}

TEST_F(HostTesting, ErrorEndsTheTest) {
    run(closedPort());
    EXPECT_EQ(outcome->title, "Host not useable.");
    EXPECT_EQ(outcome->text, "Error: 10061, Connection refused" + noNts());
    EXPECT_EQ(outcome->icon, Dialogs::Icon::Warning);
    EXPECT_EQ(progressAtMessage, 0);
    EXPECT_EQ(ended, 1);
}

TEST_F(HostTesting, StopDropsTheTestSilently) {
    ScriptedServer late;
    late.reply = k2000;
    late.keepOpen = true;
    test.setRemotePort(late.port());
    test.start("127.0.0.1");
    test.stop();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(test.progress(), 0);
    QTest::qWait(200);
    EXPECT_FALSE(outcome.has_value());
}

TEST_F(HostTesting, XinetdTimeServiceIsUseable) {
    XinetdTimePeer xinetd;
    std::string why;
    ASSERT_TRUE(xinetd.start(why)) << why;
    run(xinetd.port());
    EXPECT_EQ(outcome->title, "Host validated.");
    EXPECT_TRUE(outcome->text.startsWith("Response from 127.0.0.1\r\n\r\nDate:  "));
}
