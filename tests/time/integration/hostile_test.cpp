// Hostile servers, one row each: a stale time, a time far in the future, a
// slow answer, silence, a reset, big cookies, a short nonce, a very long
// key establishment answer. Every row checks the status the user reads and
// that no clock set was asked for (the clock is a fake at the seam).
#include "fakeclock.h"
#include "hostilepeers.h"
#include "keclient.h"
#include "offsetserver.h"
#include "scratch.h"
#include "timeclient.h"
#include "timeproto.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr std::int64_t kSecond = 1000000000LL;
constexpr std::int64_t kYear = 31556952LL * kSecond;
constexpr std::uint32_t kUnixIn1900 = 2208988800U;

std::int64_t realNanos() { return OffsetServer::realNanos(); }
// Seconds since 1900 of 1 January 1987.
constexpr std::uint32_t k1987 = 2745446400U;

struct Hostile : ::testing::Test {
    ScratchFolder folder;
    TestPki pki;
    std::string error;
    FakeClock clock;
    FakeTimeZone zone;

    void SetUp() override {
        ASSERT_TRUE(pki.make(folder.path().string(), error)) << error;
        zone.info = {0, 0, 0};
        // The clock as this machine's, the program built yesterday.
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        clock.current = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
        clock.earliest = static_cast<std::int64_t>(now) + kUnixIn1900 - 86400;
    }
};

struct Row {
    const char* item;
    modGeneral::Protocol protocol;
    // Starts the server (kept alive by the holder) and points the client at it.
    std::function<std::shared_ptr<void>(Hostile&, TimeClient&, std::string& port)> serve;
    std::function<std::string(const std::string& port)> status;  // the status, or its start when `whole` is false
    bool whole = true;
    // A second status the row may end with instead, whole.
    const char* orElse = nullptr;
};

std::shared_ptr<void> timeServer(TimeClient& client, HostileTimeServer::Behaviour behaviour, std::string& port) {
    auto server = std::make_shared<HostileTimeServer>(behaviour);
    client.setRemotePort(server->port());
    port = std::to_string(server->port());
    return server;
}

std::shared_ptr<void> ntpServer(TimeClient& client, std::int64_t offsetNanos, std::string& port) {
    auto server = std::make_shared<OffsetServer>();
    server->set({.offsetNanos = offsetNanos});
    client.setRemotePort(server->port());
    port = std::to_string(server->port());
    return server;
}

std::shared_ptr<void> ntsServer(Hostile& h, TimeClient& client, HostileNtsServer::Behaviour behaviour,
                                std::string& port) {
    auto server = std::make_shared<HostileNtsServer>();
    if (!server->start(h.pki, behaviour, h.error)) return nullptr;
    client.setNts(server->kePort(), QString::fromStdString(h.pki.caFile));
    port = std::to_string(server->ntpPort()) + " " + std::to_string(server->kePort());
    return server;
}

std::string first(const std::string& ports) { return ports.substr(0, ports.find(' ')); }
std::string second(const std::string& ports) { return ports.substr(ports.find(' ') + 1); }

const std::string kKeFailed = "NTS key establishment with 127.0.0.1 failed: ";

}  // namespace

TEST_F(Hostile, NoServerMisbehavingSetsTheClock) {
    using P = modGeneral::Protocol;
    using TM = HostileTimeServer::Mode;
    using KM = HostileNtsServer::KeMode;
    const std::int64_t to1987 = (static_cast<std::int64_t>(k1987) - kUnixIn1900) * kSecond - realNanos();
    const Row rows[] = {
        {"stale, Time Protocol", P::Time,
         [](Hostile&, TimeClient& c, std::string& p) { return timeServer(c, {TM::Reply, k1987, 0}, p); },
         [](const std::string&) {
             return "Error: 34, The server's time (1987-01-01 00:00:00) is earlier than this program; the clock was "
                    "not set.; the server's time is ";
         },
         false},
        {"stale, NTP", P::Ntp,
         [&](Hostile&, TimeClient& c, std::string& p) { return ntpServer(c, to1987, p); },
         [](const std::string&) { return "127.0.0.1: The server's time (1987-01-01 00:00:"; }, false},
        {"stale, NTS", P::Nts,
         [&](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.offsetNanos = to1987}, p); },
         [](const std::string&) { return "127.0.0.1: The server's time (1987-01-01 00:00:"; }, false},
        {"future, NTP", P::Ntp,
         [](Hostile&, TimeClient& c, std::string& p) { return ntpServer(c, 40 * kYear, p); },
         [](const std::string&) { return "127.0.0.1: The server's time differs from this clock by +1262"; }, false},
        {"future, NTS", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.offsetNanos = 40 * kYear}, p); },
         [](const std::string&) { return "127.0.0.1: The server's time differs from this clock by +1262"; }, false},
        {"slow, Time Protocol (a byte a second)", P::Time,
         [](Hostile&, TimeClient& c, std::string& p) {
             return timeServer(c, {TM::Drip, static_cast<std::uint32_t>(std::time(nullptr)) + kUnixIn1900, 1000}, p);
         },
         [](const std::string&) { return "The reply of 127.0.0.1 took 4."; }, false},
        {"slow, NTS key establishment (a byte every 2 s)", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.ke = KM::Drip}, p); },
         [](const std::string& p) { return kKeFailed + "no answer from 127.0.0.1:" + second(p) + " within 10 s"; }},
        {"silent, Time Protocol", P::Time,
         [](Hostile&, TimeClient& c, std::string& p) { return timeServer(c, {TM::Silent, 0, 0}, p); },
         [](const std::string&) { return "no answer from 127.0.0.1 within 10 s"; }},
        {"silent, NTS key establishment", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.ke = KM::Silent}, p); },
         [](const std::string& p) { return kKeFailed + "no answer from 127.0.0.1:" + second(p) + " within 10 s"; }},
        // On a loaded machine Qt can miss a reset that lands as its connect
        // completes; the exchange's deadline then ends it (see below).
        {"resetting, Time Protocol", P::Time,
         [](Hostile&, TimeClient& c, std::string& p) { return timeServer(c, {TM::Reset, 0, 0}, p); },
         [](const std::string&) { return "Error: 10054, "; }, false, "no answer from 127.0.0.1 within 10 s"},
        {"resetting, NTS key establishment", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.ke = KM::Reset}, p); },
         [](const std::string&) { return kKeFailed + "TLS "; }, false},
        {"big cookies (300 bytes)", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.cookieSize = 300}, p); },
         [](const std::string&) { return kKeFailed + "malformed answer: a cookie too large to send"; }},
        {"short nonce (8 bytes)", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.nonceSize = 8}, p); },
         [](const std::string& p) {
             return "unauthenticated reply refused from 127.0.0.1:" + first(p) +
                    " (the reply's nonce is shorter than 16 bytes)";
         }},
        {"long key establishment answer (70 KB, properly ended)", P::Nts,
         [](Hostile& h, TimeClient& c, std::string& p) { return ntsServer(h, c, {.ke = KM::LongAnswer}, p); },
         [](const std::string&) {
             return kKeFailed + "the server's answer is longer than 65536 bytes, far more than keys and 8 cookies need";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        TimeClient client(clock, zone);
        client.setProtocol(row.protocol);
        client.setRemoteHost("127.0.0.1");
        client.ntpRequest().setOptions({4, 20, 300});
        client.ntsExchange().setOptions({4, 20, 300});
        std::optional<TimeClient::Outcome> outcome;
        QObject::connect(&client, &TimeClient::synced, [&](const TimeClient::Outcome& o) { outcome = o; });
        std::string port;
        const std::shared_ptr<void> server = row.serve(*this, client, port);
        ASSERT_TRUE(server) << error;
        clock.calls.clear();
        clock.moves.clear();
        client.BeginSync();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        const std::string status = outcome->status.toStdString();
        const std::string expected = row.status(port);
        const bool orElse = row.orElse && status == row.orElse;
        if (!orElse) {
            EXPECT_EQ(row.whole ? status : status.substr(0, expected.size()), expected) << status;
        }
        EXPECT_TRUE(outcome->errorIcon);
        EXPECT_TRUE(outcome->clockLeft);
        EXPECT_FALSE(outcome->clockSet);
        EXPECT_TRUE(clock.calls.empty() && clock.moves.empty()) << "a clock set was asked for";
    }
}

// Cookies of 200 bytes are within the rules: the requests carry as many
// placeholders as fit 8 x 108 bytes, so no datagram is fragmented, and the
// exchange works.
TEST_F(Hostile, BigCookiesKeepTheRequestsWithinTheBudget) {
    HostileNtsServer server;
    // One cookie at first: every request asks for as many more as fit.
    ASSERT_TRUE(server.start(pki, {.cookieSize = 200, .cookies = 1}, error)) << error;
    TimeClient client(clock, zone);
    client.setProtocol(modGeneral::Protocol::Nts);
    client.setRemoteHost("127.0.0.1");
    client.setNts(server.kePort(), QString::fromStdString(pki.caFile));
    client.ntsExchange().setOptions({4, 20, 300});
    std::optional<TimeClient::Outcome> outcome;
    QObject::connect(&client, &TimeClient::synced, [&](const TimeClient::Outcome& o) { outcome = o; });
    client.BeginSync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
    EXPECT_TRUE(outcome->status.startsWith("Synchronized with 127.0.0.1 (NTS, offset ")) << outcome->status.toStdString();
    EXPECT_EQ(server.requests(), 4);
    // Header, identifier, 4 cookie fields of 204 bytes, authenticator with a 16-byte nonce and tag.
    EXPECT_EQ(server.largestRequest(), 48u + 36u + 4u * 204u + 40u);
}

// A name with several addresses is tried address by address: with Debian's
// /etc/hosts localhost is ::1 first, where nothing listens here, and the key
// establishment must go on to 127.0.0.1 (whose certificate then does not
// name localhost).
TEST_F(Hostile, KeyEstablishmentTriesEveryAddressOfTheName) {
    HostileNtsServer server;
    ASSERT_TRUE(server.start(pki, {}, error)) << error;
    nts::KeSettings settings;
    settings.host = "localhost";
    settings.port = server.kePort();
    settings.caFile = pki.caFile;
    const nts::KeOutcome outcome = nts::establishKeys(settings);
    EXPECT_EQ(outcome.failure, nts::KeFailure::NameMismatch) << outcome.reason;
    EXPECT_EQ(outcome.reason, "name mismatch: the certificate is not for localhost");
}
