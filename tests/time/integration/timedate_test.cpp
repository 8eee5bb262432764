// Setting the clock the desktop's way: timedated and polkit as
// python3-dbusmock templates on a private system bus, the offset server as
// the time source, and a clock without the right to be set directly.
#include "fakeclock.h"
#include "offsetserver.h"
#include "scriptedserver.h"
#include "shownoffset.h"
#include "timeclient.h"
#include "timedate.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <optional>

namespace {

constexpr std::int64_t kSecond = 1000000000LL;
constexpr char kTimedate[] = "org.freedesktop.timedate1";
constexpr char kTimedatePath[] = "/org/freedesktop/timedate1";
constexpr char kPolkit[] = "org.freedesktop.PolicyKit1";
constexpr char kPolkitPath[] = "/org/freedesktop/PolicyKit1/Authority";
constexpr char kMock[] = "org.freedesktop.DBus.Mock";

struct SetTimeCall {
    qint64 usecUtc;
    bool relative, interactive;
};

class TimeDateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        helper_ = new QProcess;
        helper_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        helper_->start(python, {TIMEDATE_BUS});
        if (helper_->waitForReadyRead(30000)) address_ = QString::fromUtf8(helper_->readLine()).trimmed();
    }
    static void TearDownTestSuite() {
        helper_->closeWriteChannel();
        if (!helper_->waitForFinished(10000)) helper_->kill();
        delete helper_;
        helper_ = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(address_.isEmpty()) << "the private bus with timedated and polkitd did not start";
        bus_.emplace(QDBusConnection::connectToBus(address_, "timedate-test"));
        ASSERT_TRUE(bus_->isConnected());
        timeDate_ = std::make_unique<TimeDate>(*bus_);
        mock(kTimedatePath, kTimedate, "ClearCalls", {});
        setNtp(false);
        allow(true);
        clock.capable = false;
        clock.current = {2010, 6, 15, 12, 30, 0};
        zone.info = {0, 0, 0};
        client.setTimeDate(timeDate_.get());
        client.setRemoteHost("127.0.0.1");
        client.ntpRequest().setOptions({2, 20, 300});
        QObject::connect(&client, &TimeClient::synced, [this](const TimeClient::Outcome& o) { outcome = o; });
    }
    void TearDown() override {
        timeDate_.reset();
        bus_.reset();
        QDBusConnection::disconnectFromBus("timedate-test");
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        return bus_->call(m);
    }
    void mock(const QString& path, const QString& service, const QString& method, const QVariantList& args) {
        const QDBusMessage reply = call(service, path, kMock, method, args);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    void allow(bool yes) {
        mock(kPolkitPath, kPolkit, "SetAllowed",
             {QStringList(yes ? QStringList{"org.freedesktop.timedate1.set-time"} : QStringList{})});
    }
    void setNtp(bool on) {
        call(kTimedate, kTimedatePath, "org.freedesktop.DBus.Properties", "Set",
             {QString(kTimedate), QString("NTP"), QVariant::fromValue(QDBusVariant(on))});
    }
    qint64 calledAt() {
        const QDBusMessage reply = call(kTimedate, kTimedatePath, "org.freedesktop.DBus.Properties", "Get",
                                        {QString(kTimedate), QString("TestCalledAt")});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toLongLong();
    }
    std::vector<SetTimeCall> setTimeCalls() {
        const QDBusMessage reply = call(kTimedate, kTimedatePath, kMock, "GetMethodCalls", {QString("SetTime")});
        std::vector<SetTimeCall> calls;
        if (reply.arguments().isEmpty()) return calls;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            quint64 when = 0;
            QVariantList args;
            list.beginStructure();
            list >> when >> args;
            list.endStructure();
            auto value = [&](int i) {
                QVariant v = args.value(i);
                return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
            };
            calls.push_back({value(0).toLongLong(), value(1).toBool(), value(2).toBool()});
        }
        list.endArray();
        return calls;
    }
    void sync(quint16 port) {
        outcome.reset();
        client.setRemotePort(port);
        client.BeginSync();
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, 15000));
    }
    std::string status() const { return outcome ? outcome->status.toStdString() : "(none)"; }

    static QProcess* helper_;
    static QString address_;
    std::optional<QDBusConnection> bus_;
    std::unique_ptr<TimeDate> timeDate_;
    FakeClock clock;
    FakeTimeZone zone;
    TimeClient client{clock, zone};
    std::optional<TimeClient::Outcome> outcome;
};

QProcess* TimeDateBus::helper_ = nullptr;
QString TimeDateBus::address_;

}  // namespace

TEST_F(TimeDateBus, WithoutTheRightSetTimeCarriesTheCorrectedTime) {
    OffsetServer server;
    server.set({.offsetNanos = 3 * kSecond});
    client.setProtocol(modGeneral::Protocol::Ntp);
    sync(server.port());
    ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset +")) << status();
    EXPECT_NEAR(static_cast<double>(shownOffset(outcome->status)), 3.0 * kSecond, offsetTolerance(outcome->status))
        << status();
    EXPECT_TRUE(outcome->clockSet);
    const std::vector<SetTimeCall> calls = setTimeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].relative);
    EXPECT_TRUE(calls[0].interactive);
    // The time asked for is the server's when the call went out. The mock
    // stamps its arrival, one way through the bus to a Python process later:
    // on a loaded machine that way is allowed what a call to it takes.
    const auto asked = std::chrono::steady_clock::now();
    const qint64 arrived = calledAt();
    const double way = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_NEAR(static_cast<double>(calls[0].usecUtc), static_cast<double>(arrived + 3000000), 5000.0 + way);
    EXPECT_TRUE(clock.moves.empty()) << "the clock itself is never touched without the right";
}

TEST_F(TimeDateBus, TheTimeProtocolGoesTheSameWayInWholeSeconds) {
    ScriptedServer server;
    server.reply = QByteArray("\xBC\x17\xC2\x00", 4);  // 2000-01-01 00:00:00 UTC
    sync(server.port());
    EXPECT_EQ(status(), "Synchronized with 127.0.0.1");
    const std::vector<SetTimeCall> calls = setTimeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].usecUtc, 946684800LL * 1000000);
    EXPECT_TRUE(clock.calls.empty());

    // The seconds differ only because one ticked between the readings: no prompt.
    mock(kTimedatePath, kTimedate, "ClearCalls", {});
    const std::int64_t now = OffsetServer::realNanos() / kSecond;
    const auto since1900 = static_cast<std::uint32_t>(now + 2208988800LL);
    server.reply = QByteArray(4, 0);
    for (int i = 0; i < 4; ++i) server.reply[i] = static_cast<char>(since1900 >> (24 - 8 * i));
    sync(server.port());
    EXPECT_EQ(status(), "Synchronized with 127.0.0.1");
    EXPECT_TRUE(setTimeCalls().empty());
}

TEST_F(TimeDateBus, BelowASecondNobodyIsAskedForAPassword) {
    OffsetServer server;
    server.set({.offsetNanos = kSecond / 2});
    client.setProtocol(modGeneral::Protocol::Ntp);
    sync(server.port());
    ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset +")) << status();
    EXPECT_NEAR(static_cast<double>(shownOffset(outcome->status)), 0.5 * kSecond, offsetTolerance(outcome->status))
        << status();
    EXPECT_TRUE(setTimeCalls().empty());
}

TEST_F(TimeDateBus, ARefusalIsSaidPlainlyWithTheServersTime) {
    allow(false);
    OffsetServer server;
    server.set({.offsetNanos = 3 * kSecond});
    client.setProtocol(modGeneral::Protocol::Ntp);
    sync(server.port());
    EXPECT_TRUE(outcome->status.startsWith("Error: 13, Not authorised to set the clock (Access denied); "
                                           "the server's time is "))
        << status();
    EXPECT_TRUE(outcome->errorIcon);
    EXPECT_FALSE(outcome->clockSet);
}

TEST_F(TimeDateBus, WhenTheSystemKeepsTimeByNtpOnlyTheDifferenceIsShown) {
    setNtp(true);
    clock.capable = true;  // even with the right: no fighting the system's own NTP
    OffsetServer server;
    server.set({.offsetNanos = 3 * kSecond});
    client.setProtocol(modGeneral::Protocol::Ntp);
    sync(server.port());
    EXPECT_TRUE(outcome->status.startsWith(
        "The system keeps this clock by NTP; Orvane shows the difference only (offset +300"))
        << status();
    EXPECT_FALSE(outcome->errorIcon);
    EXPECT_TRUE(setTimeCalls().empty());
    EXPECT_TRUE(clock.moves.empty());
}
