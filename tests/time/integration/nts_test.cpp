// NTS against real peers on 127.0.0.1: chronyd's NTS server for key
// establishment and authenticated NTP, a man in the middle that alters,
// strips or replays replies, certificates that must not be trusted, and a
// scripted server for the answers chronyd never gives.
#include "association.h"
#include "fields.h"
#include "kerecords.h"
#include "ntskeys.h"
#include "ntsseal.h"
#include "ntspeers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <ctime>
#include <memory>
#include <set>

using namespace nts;

namespace {

struct Peers {
    ScratchFolder folder;
    TestPki pki;
    ChronyNtsPeer chrony;
    std::string error;
    bool ok = false;
    Peers() { ok = pki.make(folder.path().string(), error) && chrony.start(folder.path().string(), pki, error); }
};

class NtsWithChrony : public testing::Test {
protected:
    static void SetUpTestSuite() { peers_ = new Peers; }
    static void TearDownTestSuite() {
        delete peers_;
        peers_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(peers_->ok) << peers_->error; }

    static KeSettings settings(std::string host = "127.0.0.1") {
        KeSettings s;
        s.host = std::move(host);
        s.port = peers_->chrony.kePort();
        s.caFile = peers_->pki.caFile;
        return s;
    }

    // One exchange through `port`; the reply checked by the association.
    static ReplyCheck exchange(Association& a, std::uint16_t port) {
        const Bytes header = ntpClientHeader();
        const SealedRequest request = a.seal(header);
        if (request.packet.empty()) return ReplyCheck::Malformed;
        const auto reply = udpExchange(port, request.packet);
        if (!reply) return ReplyCheck::Malformed;
        const ReplyCheck check = a.open(*reply, request.id);
        if (check == ReplyCheck::Authentic) {
            // Mode 4 (server), and our transmit time echoed as the origin.
            EXPECT_EQ((*reply)[0] & 7, 4);
            EXPECT_TRUE(std::equal(header.begin() + 40, header.end(), reply->begin() + 24));
        }
        return check;
    }

    // NTP's exchange over a blocking socket, as the program's runs it.
    static ntp::ExchangeResult runExchange(ntp::Seal& seal, std::uint16_t port) {
        ntp::Exchange exchange(seal);
        while (exchange.wantsRequest()) {
            const auto packet = exchange.request(nowNanos());
            if (packet.empty()) break;
            if (const auto reply = udpExchange(port, packet)) exchange.receive(*reply, nowNanos());
        }
        return exchange.finish();
    }
    static std::int64_t nowNanos() {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    }

    static Peers* peers_;
};

Peers* NtsWithChrony::peers_ = nullptr;

// The cookie a sealed request carries.
Bytes cookieOf(std::span<const std::uint8_t> packet) {
    if (const auto fields = ntp::parseExtensionFields(ntp::afterHeader(packet)))
        for (const ntp::ExtensionField& f : *fields)
            if (f.type == kNtsCookie) return Bytes(f.value.begin(), f.value.end());
    return {};
}

}  // namespace

TEST_F(NtsWithChrony, KeyEstablishmentGivesKeysCookiesAndTheCertificate) {
    Association a(settings());
    const KeOutcome& ke = a.establish();
    ASSERT_TRUE(ke.ok()) << ke.reason;
    EXPECT_EQ(ke.algorithm, "AEAD_AES_SIV_CMAC_256");
    EXPECT_EQ(ke.certSubject, "CN=127.0.0.1,O=Kelmar Test");
    EXPECT_NE(ke.certExpiry.find(" UTC"), std::string::npos) << ke.certExpiry;
    EXPECT_EQ(a.cookies(), kJarCapacity);
    EXPECT_EQ(ke.ntpServer, "127.0.0.1");
    EXPECT_EQ(ke.ntpPort, peers_->chrony.ntpPort());
}

TEST_F(NtsWithChrony, AuthenticatedExchangesKeepTheJarFullAndReKeyWhenItRunsOut) {
    Association a(settings());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(exchange(a, a.state().ntpPort), ReplyCheck::Authentic) << i;
        EXPECT_EQ(a.cookies(), kJarCapacity);
    }
    // Requests lost on the way use cookies up without bringing new ones.
    while (a.cookies() > 0) a.seal(ntpClientHeader());
    EXPECT_FALSE(a.ready());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    EXPECT_EQ(exchange(a, a.state().ntpPort), ReplyCheck::Authentic);
}

TEST_F(NtsWithChrony, NtpExchangeSealedWithNtsSynchronises) {
    Association a(settings());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    NtsSeal seal(a);
    const ntp::ExchangeResult result = runExchange(seal, a.state().ntpPort);
    ASSERT_EQ(result.kind, ntp::ExchangeResult::Kind::Synchronised) << result.refusal;
    EXPECT_EQ(result.samples, ntp::Exchange::kDefaultSamples);
    EXPECT_LT(std::abs(result.best.offsetNanos), 5'000'000);
    EXPECT_EQ(a.cookies(), kJarCapacity);
    EXPECT_EQ(seal.label(), "NTS");
}

TEST_F(NtsWithChrony, AnotherAddressMidBurstGetsTheUnsentCookiesEachOnceAndTheJarRefills) {
    Association a(settings());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    NtsSeal seal(a);
    std::set<Bytes> sent;
    auto spend = [&](const std::vector<std::uint8_t>& packet) { EXPECT_TRUE(sent.insert(cookieOf(packet)).second); };
    // The name's first address never answers: its requests' cookies are spent.
    ntp::Exchange silent(seal);
    for (int i = 0; i < 3; ++i) spend(silent.request(nowNanos()));
    // The next address goes on with the keys and the cookies not yet sent.
    ntp::Exchange next(seal);
    while (next.wantsRequest()) {
        const auto packet = next.request(nowNanos());
        ASSERT_FALSE(packet.empty());
        spend(packet);
        if (const auto reply = udpExchange(a.state().ntpPort, packet)) next.receive(*reply, nowNanos());
    }
    const ntp::ExchangeResult result = next.finish();
    EXPECT_EQ(result.kind, ntp::ExchangeResult::Kind::Synchronised) << result.refusal;
    EXPECT_EQ(result.samples, ntp::Exchange::kDefaultSamples);
    EXPECT_EQ(a.cookies(), kJarCapacity);

    // Addresses that took every cookie without answering: the burst stops
    // short, nothing empty goes out, and the next exchange keys again.
    ntp::Exchange drained(seal, 3 * kJarCapacity);
    int datagrams = 0;
    while (drained.wantsRequest()) {
        const auto packet = drained.request(nowNanos());
        if (packet.empty()) break;
        spend(packet);
        ++datagrams;
    }
    EXPECT_EQ(datagrams, static_cast<int>(kJarCapacity));
    EXPECT_FALSE(drained.wantsRequest());
    EXPECT_FALSE(a.ready());
}

TEST(NtsKeyEstablishment, OnePerServerForTheWholeProgramWhoeverAsks) {
    ScratchFolder folder;
    TestPki pki;
    std::string error;
    ASSERT_TRUE(pki.make(folder.path().string(), error)) << error;
    Bytes answer;
    appendKeRecord(answer, kNextProtocol, true, Bytes{0, 0});
    appendKeRecord(answer, kAeadAlgorithm, false, Bytes{0, static_cast<std::uint8_t>(kAeadAesSivCmac256)});
    for (std::uint8_t i = 0; i < kJarCapacity; ++i) appendKeRecord(answer, kNewCookie, false, Bytes(64, i));
    appendKeRecord(answer, kEndOfMessage, true, {});
    ScriptedKeServer server;
    ASSERT_TRUE(server.start(pki, answer, error, 500)) << error;
    KeSettings s;
    s.host = "127.0.0.1";
    s.port = server.port();
    s.caFile = pki.caFile;

    // The main window's sync and the host test, for the same server at once:
    // one connection, the same keys, the cookies shared out.
    NtsKeys window, hostTest;
    QSignalSpy windowReady(&window, &NtsKeys::ready), hostTestReady(&hostTest, &NtsKeys::ready);
    window.prepare(s);
    hostTest.prepare(s);
    ASSERT_TRUE(windowReady.count() || windowReady.wait(10000));
    ASSERT_TRUE(hostTestReady.count() || hostTestReady.wait(10000));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(window.association().state().jar.c2s(), hostTest.association().state().jar.c2s());
    EXPECT_EQ(window.cookies() + hostTest.cookies(), kJarCapacity);
    std::set<Bytes> dealt;
    for (NtsKeys* keys : {&window, &hostTest})
        while (keys->cookies() > 0) dealt.insert(cookieOf(keys->association().seal(ntpClientHeader()).packet));
    EXPECT_EQ(dealt.size(), kJarCapacity);

    // Another set of trusted authorities is another question: its own connection.
    KeSettings other = s;
    other.caFile = pki.otherCaFile;
    QSignalSpy hostTestFailed(&hostTest, &NtsKeys::failed);
    window.prepare(s);
    hostTest.prepare(other);
    ASSERT_TRUE(windowReady.wait(10000));
    ASSERT_TRUE(hostTestFailed.count() || hostTestFailed.wait(10000));
    EXPECT_EQ(server.connections(), 3);
}

TEST_F(NtsWithChrony, TamperedRepliesAreRefused) {
    UdpRelay relay;
    std::string error;
    ASSERT_TRUE(relay.start(peers_->chrony.ntpPort(), error)) << error;
    Association a(settings());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    {
        NtsSeal seal(a);  // the relay itself is sound
        ASSERT_EQ(runExchange(seal, relay.port()).kind, ntp::ExchangeResult::Kind::Synchronised);
    }
    const struct {
        UdpRelay::Mode mode;
        ReplyCheck check;
        const char* why;
    } cases[] = {
        {UdpRelay::Mode::AlterTransmit, ReplyCheck::BadAuthenticator, "the reply's authenticator does not verify"},
        {UdpRelay::Mode::DropAuthenticator, ReplyCheck::NoAuthenticator, "the reply carries no authenticator"},
        {UdpRelay::Mode::ReplayOld, ReplyCheck::IdMismatch, "the reply's identifier is not the request's"},
    };
    for (const auto& c : cases) {
        relay.setMode(c.mode);
        if (!a.ready()) {
            ASSERT_TRUE(a.ensureReady().ok());
        }
        NtsSeal seal(a);
        const ntp::ExchangeResult result = runExchange(seal, relay.port());
        EXPECT_EQ(result.kind, ntp::ExchangeResult::Kind::Refused) << c.why;
        EXPECT_EQ(result.samples, 0) << c.why;
        EXPECT_EQ(seal.lastCheck(), c.check) << c.why;
        EXPECT_EQ(result.refusal, "unauthenticated reply refused");
        EXPECT_EQ(refusalText("127.0.0.1", seal.lastCheck()),
                  std::string("unauthenticated reply refused from 127.0.0.1 (") + c.why + ")");
    }
}

TEST_F(NtsWithChrony, AServersNakDropsTheCookiesAndTheNextExchangeKeysAgain) {
    UdpRelay relay;
    std::string error;
    ASSERT_TRUE(relay.start(peers_->chrony.ntpPort(), error)) << error;
    relay.setMode(UdpRelay::Mode::Nak);
    Association a(settings());
    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    NtsSeal seal(a);
    const ntp::ExchangeResult refused = runExchange(seal, relay.port());
    EXPECT_EQ(refused.kind, ntp::ExchangeResult::Kind::Refused);
    EXPECT_EQ(seal.lastCheck(), ReplyCheck::Refused);
    EXPECT_FALSE(a.ready());

    ASSERT_TRUE(a.ensureReady().ok()) << a.state().reason;
    NtsSeal again(a);
    EXPECT_EQ(runExchange(again, a.state().ntpPort).kind, ntp::ExchangeResult::Kind::Synchronised);
}

TEST_F(NtsWithChrony, CertificatesThatMustNotBeTrusted) {
    struct Case {
        const char* what;
        KeSettings settings;
        KeFailure failure;
        const char* reason;
    };
    KeSettings systemStore = settings();
    systemStore.caFile.clear();
    KeSettings otherAuthority = settings();
    otherAuthority.caFile = peers_->pki.otherCaFile;
    const Case cases[] = {
        {"the test authority is in no system store", systemStore, KeFailure::CertificateNotTrusted,
         "certificate not trusted: unable to get local issuer certificate"},
        {"signed by another authority", otherAuthority, KeFailure::CertificateNotTrusted,
         "certificate not trusted: unable to get local issuer certificate"},
        {"the certificate is for 127.0.0.1, not localhost", settings("localhost"), KeFailure::NameMismatch,
         "name mismatch: the certificate is not for localhost"},
    };
    for (const Case& c : cases) {
        Association a(c.settings);
        const KeOutcome& ke = a.establish();
        EXPECT_EQ(ke.failure, c.failure) << c.what << ": " << ke.reason;
        EXPECT_EQ(ke.reason, c.reason) << c.what;
        EXPECT_FALSE(a.ready());
        EXPECT_EQ(a.cookies(), 0u);
    }
}

TEST(NtsKeyEstablishment, ServerAnswersChronyNeverGives) {
    ScratchFolder folder;
    TestPki pki;
    std::string error;
    ASSERT_TRUE(pki.make(folder.path().string(), error)) << error;
    auto rec = [](std::uint16_t type, Bytes body, bool critical) {
        Bytes out;
        appendKeRecord(out, type, critical, body);
        return out;
    };
    const Bytes eom = rec(kEndOfMessage, {}, true);
    auto join = [&](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        out.insert(out.end(), eom.begin(), eom.end());
        return out;
    };
    const struct {
        Bytes answer;
        KeFailure failure;
        const char* reason;
    } cases[] = {
        {join({rec(kError, {0, 1}, true)}), KeFailure::ServerError, "the server's error record: Bad Request"},
        {join({rec(kNextProtocol, {0, 0}, true), rec(kAeadAlgorithm, {0, 30}, false),
               rec(kNewCookie, Bytes(64, 1), false)}),
         KeFailure::NoCommonAlgorithm, "no common algorithm"},
        {join({rec(kNextProtocol, {0, 0}, true), rec(kAeadAlgorithm, {0, 15}, false)}), KeFailure::Malformed,
         "malformed answer: the server sent no cookies"},
    };
    for (const auto& c : cases) {
        ScriptedKeServer server;
        ASSERT_TRUE(server.start(pki, c.answer, error)) << error;
        KeSettings s;
        s.host = "127.0.0.1";
        s.port = server.port();
        s.caFile = pki.caFile;
        const KeOutcome ke = establishKeys(s);
        EXPECT_EQ(ke.failure, c.failure) << ke.reason;
        EXPECT_EQ(ke.reason, c.reason);
    }

    KeSettings nobody;
    nobody.host = "127.0.0.1";
    nobody.port = 1;  // nothing listens on a privileged port here
    const KeOutcome refused = establishKeys(nobody);
    EXPECT_EQ(refused.failure, KeFailure::Connect);
    EXPECT_EQ(keFailureText("127.0.0.1", refused),
              "NTS key establishment with 127.0.0.1 failed: cannot connect to 127.0.0.1:1: Connection refused");
}

TEST_F(NtsWithChrony, ProgramsAssociationEstablishesOffTheWindowThread) {
    NtsKeys keys;
    QSignalSpy ready(&keys, &NtsKeys::ready), failed(&keys, &NtsKeys::failed);
    keys.prepare(settings());
    EXPECT_TRUE(keys.isEstablishing());
    ASSERT_TRUE(ready.wait(10000)) << failed.value(0).value(0).toString().toStdString();
    EXPECT_EQ(ntsHostReport(keys.state()).toStdString(),
              "NTS: offered\r\nAlgorithm: AEAD_AES_SIV_CMAC_256\r\nCertificate: CN=127.0.0.1,O=Kelmar Test\r\n"
              "Expires: " + keys.state().certExpiry);

    NtsSeal seal(keys.association());
    EXPECT_EQ(runExchange(seal, keys.ntpPort()).kind, ntp::ExchangeResult::Kind::Synchronised);

    // Cookies held: no second key establishment.
    keys.prepare(settings());
    EXPECT_FALSE(keys.isEstablishing());
    EXPECT_TRUE(ready.wait(1000));

    KeSettings systemStore = settings();
    systemStore.caFile.clear();
    keys.prepare(systemStore);
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.value(0).value(0).toString().toStdString(),
              "NTS key establishment with 127.0.0.1 failed: certificate not trusted: "
              "unable to get local issuer certificate");
    EXPECT_EQ(keys.cookies(), 0u);
}
