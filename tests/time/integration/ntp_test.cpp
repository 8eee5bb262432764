// The NTP exchange against a real chronyd and against the offset server:
// what the main window's exchange measures, what it does to the clock, and
// what it refuses.
#include "chronypeer.h"
#include "clocksync.h"
#include "fakeclock.h"
#include "hosttest.h"
#include "offsetserver.h"
#include "pictures.h"
#include "shownoffset.h"
#include "timeclient.h"
#include "timeproto.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <optional>

namespace {

constexpr std::int64_t kSecond = 1000000000LL;
constexpr std::int64_t kMilli = 1000000LL;
constexpr std::int64_t kYear = 31556952LL * kSecond;  // 365.2425 days
constexpr int kWaitMs = 10000;

// Unix nanoseconds of a UTC date-time.
std::int64_t utc(int y, int mo, int d, int h, int mi, int s) {
    return (timeproto::secondsSince1900({y, mo, d, h, mi, s}) - 2208988800LL) * kSecond;
}

struct Ntp : ::testing::Test {
    FakeClock clock;
    FakeTimeZone zone;
    std::unique_ptr<TimeClient> client;
    std::optional<TimeClient::Outcome> outcome;

    void SetUp() override {
        clock.current = {2026, 12, 24, 12, 0, 0};
        zone.info = {0, 0, 0};
        fresh("127.0.0.1");
    }
    // A client that has not asked anyone yet (so no poll interval holds it back).
    void fresh(const QString& host) {
        client = std::make_unique<TimeClient>(clock, zone);
        client->setProtocol(modGeneral::Protocol::Ntp);
        client->setRemoteHost(host);
        // A short burst: the spacing is NTP's to choose, not the arithmetic's.
        client->ntpRequest().setOptions({4, 20, 300});
        QObject::connect(client.get(), &TimeClient::synced, [this](const TimeClient::Outcome& o) { outcome = o; });
    }
    // Another exchange by the same client, or (again = false) by a fresh one.
    void sync(quint16 port, bool again = false) {
        if (!again) fresh(client->remoteHost());
        outcome.reset();
        client->setRemotePort(port);
        client->BeginSync();
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs));
    }
    std::string status() const { return outcome ? outcome->status.toStdString() : "(none)"; }
};

// "(offset +3000.2 ms, delay 0.3 ms)" -> nanoseconds of the offset.

}  // namespace

TEST_F(Ntp, OffsetsAreMeasuredWithinAMillisecondAndTheClockStepsOrSlews) {
    struct Case {
        const char* what;
        std::int64_t offset;
        std::int64_t localShift = 0;  // where our clock stands, from the machine's
    };
    const std::int64_t now = OffsetServer::realNanos();
    const Case cases[] = {
        {"+0.5 s", 500 * kMilli},
        {"-0.5 s", -500 * kMilli},
        {"+3 s", 3 * kSecond},
        {"-3 s", -3 * kSecond},
        // Our clock 2 s before the 2036 wrap, the server's 1 s after it.
        {"across 2036", 3 * kSecond, utc(2036, 2, 7, 6, 28, 14) - now},
        {"back across 2036", -3 * kSecond, utc(2036, 2, 7, 6, 28, 17) - now},
        // The middle of the second era, where a signed 32-bit count would flip.
        {"across 2104", 3 * kSecond, utc(2104, 2, 26, 9, 42, 22) - now},
    };
    OffsetServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.shiftNanos = c.localShift;
        clock.moves.clear();
        server.set({.offsetNanos = c.localShift + c.offset});
        sync(server.port());
        ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
        const double tolerance = offsetTolerance(outcome->status);
        EXPECT_NEAR(static_cast<double>(shownOffset(outcome->status)), static_cast<double>(c.offset), tolerance)
            << status();
        EXPECT_FALSE(outcome->errorIcon);
        ASSERT_EQ(clock.moves.size(), 1u);
        EXPECT_EQ(clock.moves[0].what, std::llabs(c.offset) >= kSecond ? 's' : 'w');
        EXPECT_NEAR(static_cast<double>(clock.moves[0].nanos), static_cast<double>(c.offset), tolerance);
        EXPECT_EQ(outcome->measurement, outcome->status.mid(outcome->status.indexOf('(')));
    }
    // The server's time, not ours, is the last sync: 2104-02-26 09:42:25.
    EXPECT_EQ(outcome->lastSync.left(5), formatTimeOfDay({2104, 2, 26, 9, 42, 25}).left(5));
}

// A server 40 years off, or more than the panic threshold, is more likely
// wrong than the clock: nothing is stepped unattended, and the status names
// the difference. The user who started the sync may take it; the first
// sync on a clock before the floor (a flat clock battery) is exempt.
TEST_F(Ntp, TheFloorAndThePanicThresholdGuardEveryStep) {
    const std::int64_t now = OffsetServer::realNanos();
    const std::int64_t floorNow = now / kSecond + 2208988800LL - 86400;  // built yesterday
    struct Case {
        const char* what;
        std::int64_t offset;
        std::int64_t localShift = 0;
        bool byHand = false;
        bool confirm = false;
        bool twice = false;  // a second sync of the same client: no longer the first
        const char* status;  // empty: the clock is stepped
    };
    const Case cases[] = {
        {"+40 years", 40 * kYear, 0, false, false, false, "differs from this clock by +1262"},
        {"-40 years (1986)", -40 * kYear, 0, false, false, false, "is earlier than this program"},
        {"-1001 s", -1001 * kSecond, 0, false, false, false, "differs from this clock by -1001 s, more than 1000 s"},
        {"+1001 s", 1001 * kSecond, 0, false, false, false, "differs from this clock by +1001 s, more than 1000 s"},
        {"+999 s", 999 * kSecond, 0, false, false, false, ""},
        {"+1001 s by hand, confirmed", 1001 * kSecond, 0, true, true, false, ""},
        {"+1001 s by hand, declined", 1001 * kSecond, 0, true, false, false, "more than 1000 s"},
        {"first sync, clock in 1986", 40 * kYear, -40 * kYear, false, false, false, ""},
        {"second sync, clock in 1986", 40 * kYear, -40 * kYear, false, false, true, "more than 1000 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OffsetServer server;
        server.set({.offsetNanos = c.localShift + c.offset});
        clock.earliest = floorNow;
        clock.shiftNanos = c.localShift;
        fresh("127.0.0.1");
        std::vector<QString> asked;
        client->setConfirm([&](const QString& question) {
            asked.push_back(question);
            return c.confirm;
        });
        clock.moves.clear();
        outcome.reset();
        client->setRemotePort(server.port());
        if (c.twice) {
            // A first sync of this client (exempt, so it steps), then the
            // clock is put back: the second finds it before the floor again.
            client->BeginSync();
            ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs));
            ASSERT_EQ(clock.moves.size(), 1u) << status();
            clock.shiftNanos = c.localShift;
            clock.moves.clear();
            outcome.reset();
            // Another name of the host: its poll interval is its own.
            client->setRemoteHost("localhost");
        }
        if (c.byHand) client->BeginSyncByHand();
        else client->BeginSync();
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs));
        EXPECT_EQ(asked.size(), c.byHand ? 1u : 0u);
        if (*c.status == 0) {
            EXPECT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
            ASSERT_EQ(clock.moves.size(), 1u);
            EXPECT_EQ(clock.moves[0].what, 's');
        } else {
            EXPECT_TRUE(outcome->status.startsWith(client->remoteHost() + ": The server's time ")) << status();
            EXPECT_TRUE(outcome->status.contains(c.status)) << status();
            EXPECT_TRUE(outcome->status.endsWith("the clock was not set.")) << status();
            EXPECT_TRUE(outcome->errorIcon);
            EXPECT_TRUE(outcome->clockLeft);
            EXPECT_TRUE(outcome->lastSync.isEmpty());
            EXPECT_TRUE(clock.moves.empty()) << "no clock set was asked for";
        }
    }
}

// Every reply of a burst is read, however they bunch up, and the one of
// least delay is the sample taken.
TEST_F(Ntp, EveryReplyOfABurstIsReadAndTheLeastDelayWins) {
    OffsetServer server;
    server.set({.offsetNanos = 0, .backByRequest = {60 * kMilli, 5 * kMilli, 40 * kMilli, 25 * kMilli}});
    NtpRequest request(clock);
    request.setOptions({4, 20, 2000});
    std::optional<ntp::ExchangeResult> result;
    QObject::connect(&request, &NtpRequest::finished, [&](const ntp::ExchangeResult& r) { result = r; });
    QElapsedTimer took;
    took.start();
    request.start("127.0.0.1", server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs));
    EXPECT_EQ(server.requests(), 4);
    EXPECT_EQ(result->samples, 4) << "every reply is a sample";
    // The second request's reply came back quickest.
    EXPECT_LT(result->best.delayNanos, 25 * kMilli);
    EXPECT_GE(result->best.delayNanos, 5 * kMilli);
    // Answered in full, the burst ends at its last reply, not on the last wait.
    EXPECT_LT(took.elapsed(), 1500);
}

// A burst takes seconds: the last sync is the server's time when the
// exchange ends, not when its best sample came (here the first).
TEST_F(Ntp, TheLastSyncIsTheServersTimeWhenTheExchangeEnds) {
    client->ntpRequest().setOptions({2, 2500, 300});
    OffsetServer server;
    server.set({.offsetNanos = kSecond / 2});
    outcome.reset();
    client->setRemotePort(server.port());
    client->BeginSync();
    QTest::qWait(1000);  // the first answer is in; the second comes slower
    server.set({.offsetNanos = kSecond / 2, .outNanos = 20 * kMilli});
    ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, kWaitMs));
    const std::int64_t serverNow = OffsetServer::realNanos() + kSecond / 2;
    ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
    // This second or, past a second's turn, the one before.
    const QString now = formatTimeOfDay(clocksync::localTimeOf(serverNow, zone));
    const QString before = formatTimeOfDay(clocksync::localTimeOf(serverNow - kSecond, zone));
    EXPECT_TRUE(outcome->lastSync == now || outcome->lastSync == before)
        << outcome->lastSync.toStdString() << " is neither " << now.toStdString() << " nor " << before.toStdString();
}

TEST_F(Ntp, AnAsymmetricPathIsOffByHalfItsDifference) {
    OffsetServer server;
    for (auto [out, back] : {std::pair{20 * kMilli, 0LL}, {0LL, 20 * kMilli}}) {
        server.set({.offsetNanos = 0, .outNanos = out, .backNanos = back});
        clock.shiftNanos = 0;  // the last case slewed it
        fresh("127.0.0.1");
        client->ntpRequest().setOptions({1, 20, 300});  // one sample: the server's last legs are its legs
        sync(server.port(), true);
        ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
        const double legs = static_cast<double>(server.lastOutNanos() - server.lastBackNanos());
        EXPECT_NEAR(static_cast<double>(shownOffset(outcome->status)), legs / 2, 1.0e6) << status();
        const double delay = outcome->status.section("delay ", 1).section(' ', 0, 0).toDouble();
        EXPECT_NEAR(delay, static_cast<double>(server.lastOutNanos() + server.lastBackNanos()) / 1e6, 1.0)
            << status();
    }
}

TEST_F(Ntp, RepliesThatAreNoTimeLeaveTheClockAlone) {
    struct Case {
        const char* what;
        OffsetServer::Behaviour behaviour;
        const char* status;
    };
    const Case cases[] = {
        {"leap indicator 3", {.offsetNanos = 3 * kSecond, .leap = 3}, "127.0.0.1 is not synchronised itself"},
        {"stratum 16", {.offsetNanos = 3 * kSecond, .stratum = 16}, "127.0.0.1 is not synchronised itself"},
        {"origin not ours", {.offsetNanos = 3 * kSecond, .forgeOrigin = true}, "No NTP reply from 127.0.0.1"},
        {"another address", {.offsetNanos = 3 * kSecond, .fromOtherAddress = true}, "No NTP reply from 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OffsetServer server;  // a fresh host each time: no poll interval between cases
        server.set(c.behaviour);
        sync(server.port());
        EXPECT_TRUE(outcome->status.startsWith(c.status)) << status();
        EXPECT_TRUE(outcome->errorIcon);
        EXPECT_TRUE(clock.moves.empty());
        EXPECT_TRUE(outcome->lastSync.isEmpty());
    }
}

TEST_F(Ntp, KissOfDeathIsObeyed) {
    {
        OffsetServer server;
        server.set({.leap = 3, .stratum = 0, .referenceId = 0x52415445u});  // RATE
        sync(server.port());
        EXPECT_EQ(status(), "127.0.0.1 asks to be asked less often (Kiss-o'-Death RATE); Orvane waits longer");
        EXPECT_EQ(server.requests(), 1) << "the burst stops at the kiss";
        // Asked again at once, the exchange waits for the longer interval.
        outcome.reset();
        client->BeginSync();
        QTest::qWait(300);
        EXPECT_GT(client->state(), 0);
        EXPECT_FALSE(outcome.has_value());
        EXPECT_EQ(server.requests(), 1);
        client->close();
    }
    OffsetServer server;
    server.set({.leap = 3, .stratum = 0, .referenceId = 0x44454E59u});  // DENY
    sync(server.port());
    EXPECT_TRUE(outcome->status.startsWith("127.0.0.1 refuses this client (Kiss-o'-Death DENY)")) << status();
    sync(server.port(), true);
    EXPECT_TRUE(outcome->status.startsWith("127.0.0.1 refuses this client")) << status();
    EXPECT_EQ(server.requests(), 1) << "a host that said DENY is not asked again";
    EXPECT_TRUE(clock.moves.empty());
}

TEST_F(Ntp, ChronydOnLoopbackIsFollowedToTheMillisecond) {
    ChronyPeer chrony;
    std::string why;
    ASSERT_TRUE(chrony.start(why)) << why;
    sync(chrony.port());
    ASSERT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
    EXPECT_LT(std::llabs(shownOffset(outcome->status)), 5 * kMilli) << status();
    EXPECT_EQ(outcome->lastSync.isEmpty(), false);
}

TEST_F(Ntp, ChronydWithoutASourceIsRefusedAndItsRateLimitStillGivesATime) {
    ChronyPeer unsynchronised;
    std::string why;
    ASSERT_TRUE(unsynchronised.start(why, {.synchronised = false, .extra = {}})) << why;
    sync(unsynchronised.port());
    EXPECT_TRUE(outcome->status.startsWith("127.0.0.1 is not synchronised itself (leap indicator 3")) << status();
    EXPECT_TRUE(clock.moves.empty());

    // chrony drops what exceeds its rate instead of kissing; what the burst
    // still gets back is a time. (Its start-up check takes one answer.)
    ChronyPeer limited;
    ASSERT_TRUE(limited.start(why, {.synchronised = true, .extra = "ratelimit interval 4 burst 3 leak 4"})) << why;
    sync(limited.port());
    EXPECT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (offset ")) << status();
}

TEST(NtpHostTest, SaysWhichProtocolsTheHostAnswers) {
    ChronyPeer chrony;
    std::string why;
    ASSERT_TRUE(chrony.start(why)) << why;
    FakeTimeZone zone;
    FakeClock clock;
    clock.current = {2026, 12, 24, 12, 0, 0};
    HostTest test{zone, clock};
    std::optional<HostTest::Outcome> outcome;
    QObject::connect(&test, &HostTest::finished, [&](const HostTest::Outcome& o) { outcome = o; });
    test.setRemotePort(chrony.port());

    test.setProtocol(modGeneral::Protocol::Ntp);
    test.start("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_EQ(outcome->title, "Host validated.");
    EXPECT_TRUE(outcome->text.contains("\r\n\r\nAnswers:  NTP (offset ")) << outcome->text.toStdString();
    EXPECT_FALSE(outcome->text.contains("Time Protocol"));

    // Asked for the Time Protocol, chrony (no TCP port 37 service) is not
    // useable, and the message points to NTP.
    outcome.reset();
    test.setProtocol(modGeneral::Protocol::Time);
    test.start("127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs));
    EXPECT_EQ(outcome->title, "Host not useable.");
    EXPECT_TRUE(outcome->text.startsWith("Error: 10061, Connection refused")) << outcome->text.toStdString();
    EXPECT_TRUE(outcome->text.contains("The host answers NTP (offset ")) << outcome->text.toStdString();
    EXPECT_TRUE(outcome->text.endsWith(": choose NTP to use it."));
}
