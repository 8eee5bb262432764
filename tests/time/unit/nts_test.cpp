// NTS building blocks without a network: the AEAD against RFC 5297's
// example, the key establishment answer rules and the extension fields.
#include "aessiv.h"
#include "fields.h"
#include "keclient.h"
#include "kerecords.h"
#include "session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

using namespace nts;

namespace {

Bytes hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes record(std::uint16_t type, Bytes body, bool critical = false) {
    Bytes out;
    appendKeRecord(out, type, critical, body);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(NtsAead, MatchesTheDeterministicExampleOfRfc5297AndRefusesAnyChange) {
    AeadKey key{};
    const Bytes k = hex("fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    std::copy(k.begin(), k.end(), key.begin());
    const Bytes ad = hex("101112131415161718191a1b1c1d1e1f2021222324252627");
    const Bytes plain = hex("112233445566778899aabbccddee");
    const auto sealed = sivSeal(key, ad, {}, plain);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(*sealed, hex("85632d07c6e8f37f950acd320a2ecc9340c02b9690c4dc04daef7f6afe5c"));
    EXPECT_EQ(sivOpen(key, ad, {}, *sealed), plain);

    Bytes altered = *sealed;
    altered.back() ^= 1;
    EXPECT_FALSE(sivOpen(key, ad, {}, altered));
    Bytes otherAd = ad;
    otherAd[0] ^= 1;
    EXPECT_FALSE(sivOpen(key, otherAd, {}, *sealed));
    const Bytes nonce(16, 7);
    EXPECT_FALSE(sivOpen(key, ad, nonce, *sealed));

    // An empty plaintext (every NTS request) still yields a tag that checks.
    const auto tagOnly = sivSeal(key, ad, nonce, {});
    ASSERT_TRUE(tagOnly);
    EXPECT_EQ(tagOnly->size(), kSivTagSize);
    EXPECT_EQ(sivOpen(key, ad, nonce, *tagOnly), Bytes{});
}

// The empty-plaintext case with a nonce, as every NTS request seals it,
// against a tag from another implementation: Python's cryptography package
// (python3-cryptography 38, Debian 12), computed once with
//   AESSIV(key).encrypt(b"", [ad, bytes([7] * 16)]).hex()
// for RFC 5297 A.1's key and associated data (the same call gives A.1's
// own output for its plaintext, so the arguments mean what ours do).
TEST(NtsAead, AnEmptyPlaintextWithANonceGivesTheTagAnotherImplementationGives) {
    AeadKey key{};
    const Bytes k = hex("fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    std::copy(k.begin(), k.end(), key.begin());
    const Bytes ad = hex("101112131415161718191a1b1c1d1e1f2021222324252627");
    const Bytes nonce(16, 7);
    const auto tag = sivSeal(key, ad, nonce, {});
    ASSERT_TRUE(tag);
    EXPECT_EQ(*tag, hex("fbb2e6eece9eb4b4189fed9812ac22fc"));
    EXPECT_EQ(sivOpen(key, ad, nonce, hex("fbb2e6eece9eb4b4189fed9812ac22fc")), Bytes{});
}

// A request's cookie and placeholders stay within 8 x 108 bytes, field
// headers included, so the request and its reply are never fragmented.
TEST(NtsSession, CookiesAndPlaceholdersStayWithinTheBudget) {
    struct Case {
        std::size_t cookieSize;
        std::size_t fields;  // cookie + placeholders asked for with an otherwise empty jar
    };
    const Case cases[] = {{100, 8}, {104, 8}, {108, 7}, {200, 4}, {256, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookieSize);
        CookieJar jar;
        AeadKey c2s{}, s2c{};
        jar.fill(c2s, s2c, std::vector<Bytes>(1, Bytes(c.cookieSize, 9)));
        const SealedRequest request = sealRequest(jar, Bytes(48, 0x23));
        const auto fields = ntp::parseExtensionFields(ntp::afterHeader(request.packet));
        ASSERT_TRUE(fields);
        std::size_t count = 0, bytes = 0;
        for (const ntp::ExtensionField& f : *fields)
            if (f.type == kNtsCookie || f.type == kCookiePlaceholder) {
                ++count;
                bytes += 4 + f.value.size();
            }
        EXPECT_EQ(count, c.fields);
        EXPECT_LE(bytes, kCookieBudget);
    }
    // A cookie longer than any server sends is not kept for a request.
    CookieJar jar;
    jar.add(Bytes(kMaxCookieSize + 1, 1));
    EXPECT_TRUE(jar.empty());
}

TEST(NtsKeRecords, RequestOffersNtpV4AndAesSivOnly) {
    EXPECT_EQ(keRequest(), hex("80010002 0000 00040002 000f 80000000"));
    const KeMessage m = splitKeRecords(keRequest());
    ASSERT_EQ(m.status, KeMessage::Complete);
    ASSERT_EQ(m.records.size(), 2u);
    EXPECT_TRUE(m.records[0].critical);
    EXPECT_EQ(m.records[1].type, kAeadAlgorithm);
}

TEST(NtsKeRecords, SplitWaitsForEndOfMessageAndRefusesABodyOnIt) {
    const Bytes whole = keRequest();
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(splitKeRecords(std::span(whole).first(cut)).status, KeMessage::NeedMore) << cut;
    EXPECT_EQ(splitKeRecords(hex("80000001 00")).status, KeMessage::Malformed);
}

TEST(NtsKeRecords, AnswerRules) {
    const Bytes protocol = record(kNextProtocol, {0, 0}, true);
    const Bytes aead = record(kAeadAlgorithm, {0, 15});
    const Bytes cookie = record(kNewCookie, Bytes(64, 0xc0));
    struct Case {
        const char* what;
        Bytes message;
        KeAnswer::Status status;
    } cases[] = {
        {"complete", concat({protocol, aead, cookie, cookie}), KeAnswer::Accepted},
        {"error record", concat({record(kError, {0, 1}, true)}), KeAnswer::ServerError},
        {"error after the rest", concat({protocol, aead, cookie, record(kError, {0, 2}, true)}),
         KeAnswer::ServerError},
        {"algorithm not offered", concat({protocol, record(kAeadAlgorithm, {0, 30}), cookie}),
         KeAnswer::NoCommonAlgorithm},
        {"empty algorithm list", concat({protocol, record(kAeadAlgorithm, {}), cookie}), KeAnswer::NoCommonAlgorithm},
        {"no algorithm record", concat({protocol, cookie}), KeAnswer::NoCommonAlgorithm},
        {"other protocol", concat({record(kNextProtocol, {0x80, 1}, true), aead, cookie}),
         KeAnswer::NoCommonProtocol},
        {"no cookies", concat({protocol, aead}), KeAnswer::NoCookies},
        {"unknown critical record", concat({protocol, aead, cookie, record(0x4000, {1}, true)}), KeAnswer::Malformed},
        {"unknown plain record is skipped", concat({protocol, aead, cookie, record(0x4000, {1})}), KeAnswer::Accepted},
        {"cookie too large for a datagram", concat({protocol, aead, record(kNewCookie, Bytes(1025, 1))}),
         KeAnswer::Malformed},
        {"port 0", concat({protocol, aead, cookie, record(kPort, {0, 0})}), KeAnswer::Malformed},
        {"server name with a space", concat({protocol, aead, cookie, record(kServer, {'a', ' ', 'b'})}),
         KeAnswer::Malformed},
    };
    for (const Case& c : cases) {
        const KeMessage m = splitKeRecords(concat({c.message, record(kEndOfMessage, {}, true)}));
        ASSERT_EQ(m.status, KeMessage::Complete) << c.what;
        EXPECT_EQ(readKeAnswer(m.records).status, c.status) << c.what;
    }
    const KeAnswer error = readKeAnswer(splitKeRecords(concat({record(kError, {0, 1}, true),
                                                               record(kEndOfMessage, {}, true)})).records);
    EXPECT_EQ(error.problem, "Bad Request");

    const KeAnswer moved = readKeAnswer(splitKeRecords(concat({protocol, aead, cookie,
                                                               record(kServer, {'n', 't', 'p', '.', 'a'}),
                                                               record(kPort, {0x12, 0x34}),
                                                               record(kEndOfMessage, {}, true)})).records);
    ASSERT_EQ(moved.status, KeAnswer::Accepted);
    EXPECT_EQ(moved.server, "ntp.a");
    EXPECT_EQ(moved.port, 0x1234);
    EXPECT_EQ(moved.cookies, std::vector<Bytes>{Bytes(64, 0xc0)});
}

TEST(NtsFields, AuthenticatorBodyRoundTripsAndRefusesOverlongLengths) {
    const Bytes nonce(16, 9), sealed(18, 3);
    const Bytes body = authenticatorBody(nonce, sealed);
    EXPECT_EQ(body.size(), 4u + 16 + 20);
    const auto read = readAuthenticator(body);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(read->nonce.begin(), read->nonce.end()), nonce);
    EXPECT_EQ(Bytes(read->ciphertext.begin(), read->ciphertext.end()), sealed);
    EXPECT_FALSE(readAuthenticator(hex("0010 0040 00000000")));
}

TEST(NtsCookieJar, HoldsEightAndWipesOnClear) {
    CookieJar jar;
    AeadKey c2s{}, s2c{};
    c2s.fill(1);
    s2c.fill(2);
    std::vector<Bytes> cookies;
    for (int i = 0; i < 10; ++i) cookies.push_back(Bytes(4, static_cast<std::uint8_t>(i)));
    jar.fill(c2s, s2c, cookies);
    EXPECT_EQ(jar.size(), kJarCapacity);
    EXPECT_EQ(jar.take(), Bytes(4, 2));  // the oldest two gave way
    CookieJar moved = std::move(jar);
    EXPECT_TRUE(jar.empty());
    EXPECT_EQ(jar.c2s(), AeadKey{});
    moved.clear();
    EXPECT_EQ(moved.s2c(), AeadKey{});
}

TEST(NtsSession, RequestAsksForCookiesToFillTheJarAndIsSealed) {
    CookieJar jar;
    AeadKey c2s{}, s2c{};
    c2s.fill(1);
    std::vector<Bytes> cookies(3, Bytes(100, 5));
    jar.fill(c2s, s2c, cookies);
    const Bytes header(48, 0x23);
    const SealedRequest request = sealRequest(jar, header);
    EXPECT_EQ(jar.size(), 2u);
    const auto fields = ntp::parseExtensionFields(ntp::afterHeader(request.packet));
    ASSERT_TRUE(fields);
    // Identifier, cookie, 5 placeholders (2 held + 1 + 5 = 8), authenticator.
    ASSERT_EQ(fields->size(), 8u);
    EXPECT_EQ((*fields)[0].type, kUniqueIdentifier);
    EXPECT_EQ((*fields)[1].type, kNtsCookie);
    for (int i = 2; i < 7; ++i) EXPECT_EQ((*fields)[i].type, kCookiePlaceholder);
    EXPECT_EQ((*fields)[7].type, kAuthenticator);
    const auto auth = readAuthenticator((*fields)[7].value);
    ASSERT_TRUE(auth);
    const std::size_t at = fieldStart(request.packet, (*fields)[7]);
    EXPECT_EQ(at, request.packet.size() - 4 - (*fields)[7].value.size());
    EXPECT_TRUE(sivOpen(c2s, std::span(request.packet).first(at), auth->nonce, auth->ciphertext));
}

// A key establishment whose server has gone by the time it writes: the
// write fails with EPIPE, which must end the exchange with its reason, not
// the program (OpenSSL writes with write(), which has no MSG_NOSIGNAL). Run
// in a child with SIGPIPE's default action, as a program has it.
TEST(NtsKeyEstablishment, AWriteAfterTheServerHasGoneEndsItWithAReasonNotSigpipe) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto towardsAGoneServer = [](bool throughTheKeyEstablishment) {
        std::signal(SIGPIPE, SIG_DFL);
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) std::_Exit(2);
        ::close(pair[1]);
        if (!throughTheKeyEstablishment) {
            (void)!::write(pair[0], "x", 1);  // the plain write: the signal is real here
            std::_Exit(0);
        }
        KeSettings s;
        s.host = "127.0.0.1";
        const KeOutcome o = establishKeysOver(s, pair[0]);
        std::_Exit(o.failure == KeFailure::Handshake && o.reason == "TLS handshake failed: Broken pipe" ? 0 : 3);
    };
    EXPECT_EXIT(towardsAGoneServer(false), testing::KilledBySignal(SIGPIPE), "");
    EXPECT_EXIT(towardsAGoneServer(true), testing::ExitedWithCode(0), "");
}
