#include "clocksync.h"
#include "fakeclock.h"
#include "ntpexchange.h"
#include "ntpproto.h"
#include "timeproto.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

constexpr std::int64_t kSecond = ntp::kNanosPerSecond;
constexpr std::int64_t kMilli = kSecond / 1000;

// Unix nanoseconds of a UTC date-time.
std::int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    const std::int64_t since1900 = timeproto::secondsSince1900({y, mo, d, h, mi, s});
    return (since1900 - ntp::kUnixEpochIn1900) * kSecond;
}

const std::int64_t kWrap2036 = (timeproto::kTwoTo32 - ntp::kUnixEpochIn1900) * kSecond;  // NTP era 1 begins

}  // namespace

TEST(NtpHeader, EncodesAndDecodesEveryField) {
    ntp::Header h;
    h.leap = 3;
    h.version = 4;
    h.mode = 4;
    h.stratum = 2;
    h.poll = -6;
    h.precision = -20;
    h.rootDelay = 0x00010203;
    h.rootDispersion = 0x04050607;
    h.referenceId = 0x7F000001;
    h.reference = {1, 2};
    h.origin = {3, 4};
    h.receive = {0xFFFFFFFF, 5};
    h.transmit = {6, 0x80000000};
    const ntp::HeaderBytes bytes = ntp::encodeHeader(h);
    EXPECT_EQ(bytes[0], 0xE4);  // LI 3, VN 4, mode 4
    EXPECT_EQ(bytes[2], 0xFA);
    EXPECT_EQ(bytes[47], 0x00);
    EXPECT_EQ(bytes[44], 0x80);
    EXPECT_EQ(ntp::decodeHeader(bytes), h);

    EXPECT_FALSE(ntp::decodeHeader(std::span(bytes).first(47)).has_value());
    EXPECT_EQ(ntp::encodeHeader(ntp::clientRequest({9, 9}))[0], 0x23);  // LI 0, VN 4, mode 3
}

TEST(NtpHeader, ExtensionFieldsFollowTheHeader) {
    const ntp::HeaderBytes head = ntp::encodeHeader(ntp::clientRequest({1, 1}));
    std::vector<std::uint8_t> datagram(head.begin(), head.end());
    const std::uint8_t id[5] = {1, 2, 3, 4, 5};
    ntp::appendExtensionField(datagram, 0x0104, id);
    ntp::appendExtensionField(datagram, 0x0204, std::span(id).first(0), 4);
    ASSERT_EQ(datagram.size(), 48u + 16u + 4u);
    const auto fields = ntp::parseExtensionFields(ntp::afterHeader(datagram));
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0].type, 0x0104);
    EXPECT_EQ((*fields)[0].value.size(), 12u);
    EXPECT_EQ((*fields)[0].value[4], 5);
    EXPECT_EQ((*fields)[1].type, 0x0204);
    EXPECT_TRUE((*fields)[1].value.empty());

    // Lengths below 4, not a multiple of 4, or past the end.
    for (std::vector<std::uint8_t> bad : {std::vector<std::uint8_t>{0, 1, 0, 2}, {0, 1, 0, 6, 0, 0},
                                          {0, 1, 0, 12, 0, 0, 0, 0}, {0, 1}}) {
        EXPECT_FALSE(ntp::parseExtensionFields(bad).has_value());
    }
}

TEST(NtpTimestamps, ErasResolveNearThePivot) {
    struct Case {
        std::int64_t instant, pivot;
    };
    const Case cases[] = {
        {utc(2026, 12, 24, 16, 0, 0), utc(2026, 12, 24)},
        {kWrap2036 - 1, kWrap2036 + 5 * kSecond},  // just before the wrap, seen after it
        {kWrap2036 + 16 * kSecond, kWrap2036 - 28 * 60 * kSecond},  // just after, seen before
        {utc(2104, 2, 26), utc(2090, 1, 1)},      // the middle of era 1
        {utc(1985, 6, 1, 0, 0, 0) + 123456789, utc(2020, 1, 1)},
    };
    for (const Case& c : cases) {
        const ntp::Timestamp t = ntp::toTimestamp(c.instant);
        EXPECT_NEAR(static_cast<double>(ntp::toUnixNanos(t, c.pivot)), static_cast<double>(c.instant), 1.0)
            << c.instant;
    }
    EXPECT_EQ(ntp::toTimestamp(kWrap2036), (ntp::Timestamp{0, 0}));
    EXPECT_EQ(ntp::toTimestamp(kWrap2036 - kSecond / 2), (ntp::Timestamp{0xFFFFFFFF, 0x80000000}));
}

// The four timestamps of a server whose clock is `offset` ahead, with the
// request taking `out` and the reply `back` on the wire, the server holding
// it `held`.
ntp::Sample exchange(std::int64_t t1, std::int64_t offset, std::int64_t out, std::int64_t back,
                     std::int64_t held = 50000) {
    const ntp::Timestamp t2 = ntp::toTimestamp(t1 + out + offset);
    const ntp::Timestamp t3 = ntp::toTimestamp(t1 + out + held + offset);
    return ntp::measure(t1, t2, t3, t1 + out + held + back);
}

TEST(NtpArithmetic, OffsetAndDelayFromTheFourTimestamps) {
    struct Case {
        std::int64_t t1, offset, out, back;
    };
    const std::int64_t now = utc(2026, 12, 24, 16, 0, 0);
    const std::int64_t forty = 40LL * 36524 * 864 * kSecond;  // 40 years of 365.24 days
    const Case cases[] = {
        {now, 500 * kMilli, 400000, 400000},       {now, -500 * kMilli, 400000, 400000},
        {now, 3 * kSecond, 150000, 150000},        {now, -3 * kSecond, 150000, 150000},
        {now, forty, 1000000, 1000000},            {now, -forty, 1000000, 1000000},
        {kWrap2036 - 2 * kSecond, 3 * kSecond, 300000, 300000},  // the server is already past the wrap
        {utc(2104, 2, 26), -3 * kSecond, 300000, 300000},
    };
    for (const Case& c : cases) {
        const ntp::Sample s = exchange(c.t1, c.offset, c.out, c.back);
        EXPECT_NEAR(static_cast<double>(s.offsetNanos), static_cast<double>(c.offset), 2.0) << c.offset;
        EXPECT_NEAR(static_cast<double>(s.delayNanos), static_cast<double>(c.out + c.back), 2.0);
        EXPECT_NEAR(static_cast<double>(s.serverNanos),
                    static_cast<double>(c.t1 + c.out + 50000 + c.back + c.offset), 2.0);
    }
    // An asymmetric path is half its difference off, as the method has it.
    const ntp::Sample skew = exchange(now, 3 * kSecond, 9 * kMilli, 1 * kMilli);
    EXPECT_NEAR(static_cast<double>(skew.offsetNanos), static_cast<double>(3 * kSecond + 4 * kMilli), 2.0);
    EXPECT_NEAR(static_cast<double>(skew.delayNanos), static_cast<double>(10 * kMilli), 2.0);

    const ntp::Sample samples[] = {exchange(now, 0, 5 * kMilli, 5 * kMilli), exchange(now, 0, kMilli, kMilli),
                                   exchange(now, 0, kMilli, kMilli)};
    EXPECT_EQ(ntp::leastDelay(samples), 1u);
    EXPECT_FALSE(ntp::leastDelay({}).has_value());
}

TEST(NtpReplies, ChecksOfAReply) {
    const ntp::Timestamp cookie{0x12345678, 0x9ABCDEF0};
    auto reply = [&] {
        ntp::Header h;
        h.mode = 4;
        h.stratum = 2;
        h.origin = cookie;
        h.receive = {1, 1};
        h.transmit = {1, 2};
        return h;
    };
    struct Case {
        void (*change)(ntp::Header&);
        ntp::Verdict verdict;
    };
    const Case cases[] = {
        {[](ntp::Header&) {}, ntp::Verdict::Accepted},
        {[](ntp::Header& h) { h.version = 3; }, ntp::Verdict::Accepted},
        {[](ntp::Header& h) { h.mode = 3; }, ntp::Verdict::NotAServerReply},
        {[](ntp::Header& h) { h.version = 5; }, ntp::Verdict::NotAServerReply},
        {[](ntp::Header& h) { h.origin.fraction ^= 1; }, ntp::Verdict::WrongOrigin},
        {[](ntp::Header& h) { h.stratum = 0; h.leap = 3; h.referenceId = 0x52415445; }, ntp::Verdict::Kissed},
        {[](ntp::Header& h) { h.stratum = 0; h.leap = 3; }, ntp::Verdict::Unsynchronised},  // chrony without a source
        {[](ntp::Header& h) { h.leap = 3; }, ntp::Verdict::Unsynchronised},
        {[](ntp::Header& h) { h.stratum = 16; }, ntp::Verdict::Unsynchronised},
        {[](ntp::Header& h) { h.transmit = {}; }, ntp::Verdict::NoTimestamps},
        {[](ntp::Header& h) { h.receive = {}; }, ntp::Verdict::NoTimestamps},
    };
    for (const Case& c : cases) {
        ntp::Header h = reply();
        c.change(h);
        EXPECT_EQ(ntp::checkReply(h, cookie), c.verdict) << static_cast<int>(c.verdict);
    }

    ntp::Header kiss = reply();
    kiss.stratum = 0;
    for (auto [code, kind] : {std::pair{0x52415445u, ntp::Kiss::Rate}, {0x44454E59u, ntp::Kiss::Deny},
                              {0x52535452u, ntp::Kiss::Rstr}, {0x494E4954u, ntp::Kiss::Other}}) {
        kiss.referenceId = code;
        EXPECT_EQ(ntp::kissOf(kiss), kind) << ntp::kissCode(kiss);
    }
    EXPECT_EQ(ntp::kissCode(kiss), "INIT");
}

TEST(NtpPolicy, RateBacksOffAndDenyStops) {
    ntp::HostPolicy policy;
    EXPECT_TRUE(policy.mayAsk(0));
    policy.asked(0);
    EXPECT_FALSE(policy.mayAsk(14 * kSecond));
    EXPECT_TRUE(policy.mayAsk(15 * kSecond));
    policy.kissed(ntp::Kiss::Rate, 20 * kSecond);
    EXPECT_EQ(policy.pollNanos(), 30 * kSecond);
    EXPECT_FALSE(policy.mayAsk(49 * kSecond));
    EXPECT_TRUE(policy.mayAsk(50 * kSecond));
    // Silence backs off the same way; an answer brings the minimum back.
    policy.unanswered(100 * kSecond);
    EXPECT_EQ(policy.pollNanos(), 60 * kSecond);
    EXPECT_FALSE(policy.mayAsk(159 * kSecond));
    policy.answered();
    EXPECT_EQ(policy.pollNanos(), ntp::HostPolicy::kMinimumPollNanos);
    for (int i = 0; i < 20; ++i) policy.kissed(ntp::Kiss::Rate, 0);
    EXPECT_EQ(policy.pollNanos(), ntp::HostPolicy::kMaximumPollNanos);
    policy.kissed(ntp::Kiss::Other, 0);
    EXPECT_FALSE(policy.refused());
    policy.kissed(ntp::Kiss::Rstr, 0);
    EXPECT_TRUE(policy.refused());
    EXPECT_FALSE(policy.mayAsk(ntp::HostPolicy::kMaximumPollNanos * 10));
}

TEST(NtpText, MillisecondsWithOneDecimal) {
    EXPECT_EQ(ntp::formatOffset(3200000), "+3.2 ms");
    EXPECT_EQ(ntp::formatOffset(-400000), "-0.4 ms");
    EXPECT_EQ(ntp::formatOffset(-40000), "+0.0 ms");
    EXPECT_EQ(ntp::formatOffset(3 * kSecond + 1250000), "+3001.3 ms");
    EXPECT_EQ(ntp::formatDelay(949999), "0.9 ms");
    EXPECT_EQ(ntp::formatDelay(950000), "1.0 ms");
}

namespace {

// A server inside the test: answers each request with the given changes.
struct Answering {
    std::int64_t offset = 0;
    ntp::Header answer(std::span<const std::uint8_t> request, std::int64_t at) const {
        const ntp::Header q = *ntp::decodeHeader(request);
        ntp::Header h;
        h.mode = 4;
        h.stratum = 1;
        h.origin = q.transmit;
        h.receive = ntp::toTimestamp(at + offset);
        h.transmit = ntp::toTimestamp(at + offset + 1000);
        return h;
    }
};

std::vector<std::uint8_t> bytesOf(const ntp::Header& h) {
    const ntp::HeaderBytes b = ntp::encodeHeader(h);
    return {b.begin(), b.end()};
}

struct RefusingSeal : ntp::Seal {
    std::string verify(std::span<const std::uint8_t> d, const ntp::Header&) override {
        return d.size() > ntp::kHeaderSize ? std::string() : "unauthenticated reply refused";
    }
};

}  // namespace

TEST(NtpExchange, BestOfTheSamplesAndEachCookieOnce) {
    ntp::Seal plain;
    ntp::Exchange exchange(plain, 3);
    Answering server{250 * kMilli};
    const std::int64_t t = utc(2026, 12, 24, 16);
    std::vector<std::vector<std::uint8_t>> replies;
    for (int i = 0; exchange.wantsRequest(); ++i) replies.push_back(bytesOf(server.answer(exchange.request(t), t)));
    EXPECT_EQ(exchange.sent(), 3);
    EXPECT_FALSE(exchange.settled());
    // Delays of 3, 1 and 2 ms; a copy of the first is ignored.
    EXPECT_EQ(exchange.receive(replies[0], t + 3 * kMilli), ntp::Exchange::Taken::Sample);
    EXPECT_EQ(exchange.receive(replies[0], t + 3 * kMilli), ntp::Exchange::Taken::Ignored);
    EXPECT_EQ(exchange.receive(replies[2], t + 2 * kMilli), ntp::Exchange::Taken::Sample);
    EXPECT_EQ(exchange.receive(std::span(replies[1]).first(47), t), ntp::Exchange::Taken::Ignored);
    EXPECT_EQ(exchange.receive(replies[1], t + 1 * kMilli), ntp::Exchange::Taken::Sample);
    EXPECT_TRUE(exchange.settled());
    const ntp::ExchangeResult r = exchange.finish();
    EXPECT_EQ(r.kind, ntp::ExchangeResult::Kind::Synchronised);
    EXPECT_EQ(r.samples, 3);
    EXPECT_NEAR(static_cast<double>(r.best.delayNanos), 999000.0, 2.0);
    EXPECT_NEAR(static_cast<double>(r.best.offsetNanos), 250 * kMilli - 499500, 2.0);  // the server's 1 us hold
}

TEST(NtpExchange, KissEndsAndRefusalsAreReported) {
    ntp::Seal plain;
    ntp::Exchange exchange(plain, 4);
    const std::int64_t t = utc(2026, 12, 24, 16);
    ntp::Header kiss = Answering{}.answer(exchange.request(t), t);
    kiss.stratum = 0;
    kiss.referenceId = 0x52415445;  // RATE
    EXPECT_EQ(exchange.receive(bytesOf(kiss), t + kMilli), ntp::Exchange::Taken::Ended);
    EXPECT_FALSE(exchange.wantsRequest());
    EXPECT_EQ(exchange.finish().kind, ntp::ExchangeResult::Kind::Kissed);
    EXPECT_EQ(exchange.finish().kiss, ntp::Kiss::Rate);

    RefusingSeal seal;
    ntp::Exchange guarded(seal, 1);
    const ntp::Header forged = Answering{}.answer(guarded.request(t), t);
    EXPECT_EQ(guarded.receive(bytesOf(forged), t + kMilli), ntp::Exchange::Taken::Refused);
    EXPECT_EQ(guarded.finish().kind, ntp::ExchangeResult::Kind::Refused);
    EXPECT_EQ(guarded.finish().refusal, "unauthenticated reply refused");

    ntp::Exchange quiet(plain, 2);
    quiet.request(t);
    EXPECT_EQ(quiet.finish().kind, ntp::ExchangeResult::Kind::NoReply);
}

// The Time Protocol's 32-bit count around its 2036 wrap.
TEST(TimeProtocolEras, RepliesDecodeNearTheClockAndTheServerWraps) {
    const std::int64_t wrap = timeproto::kTwoTo32;  // 2036-02-07 06:28:16 UTC in seconds since 1900
    EXPECT_EQ(timeproto::decodeReplyNear({0, 0, 0, 0x10}, wrap - 28 * 60 + 16), wrap + 16);
    EXPECT_EQ(timeproto::decodeReplyNear({0xFF, 0xFF, 0xFF, 0xFF}, wrap + 60), wrap - 1);
    EXPECT_EQ(timeproto::decodeReplyNear({0xBC, 0x17, 0xC2, 0x00}, wrap - 1), 3155673600LL);

    const TimeZoneInfo utcZone{0, 0, 0};
    EXPECT_EQ(timeproto::serverReply({2036, 2, 7, 6, 28, 15}, utcZone), (timeproto::TimeReply{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(timeproto::serverReply({2036, 2, 7, 6, 28, 16}, utcZone), (timeproto::TimeReply{0, 0, 0, 0}));
    EXPECT_EQ(timeproto::serverReply({2036, 2, 7, 6, 28, 32}, utcZone), (timeproto::TimeReply{0, 0, 0, 0x10}));
    // Local 07:28:32 an hour east of UTC is the same instant.
    EXPECT_EQ(timeproto::serverReply({2036, 2, 7, 7, 28, 32}, {1, -60, 0}), (timeproto::TimeReply{0, 0, 0, 0x10}));
}

TEST(TimeProtocolEras, TheClockSetsAcrossTheWrapAndTheFloorStillRefuses) {
    FakeClock clock;
    FakeTimeZone zone;
    zone.info = {0, 0, 0};
    clock.earliest = timeproto::secondsSince1900({2026, 1, 1, 0, 0, 0});
    clock.current = {2036, 2, 7, 6, 0, 0};
    EXPECT_EQ(clocksync::readReply({0, 0, 0, 0x10}, zone, clock), (LocalDateTime{2036, 2, 7, 6, 28, 32}));
    const clocksync::Result set = clocksync::applyReply({0, 0, 0, 0x10}, zone, clock);
    EXPECT_TRUE(set.clock.ok());
    EXPECT_EQ(clock.current, (LocalDateTime{2036, 2, 7, 6, 28, 32}));

    // A server whose clock says 2019, read by a clock in 2026, is refused.
    clock.calls.clear();
    clock.current = {2026, 12, 24, 16, 0, 0};
    const timeproto::TimeReply in2019 = timeproto::encodeReply(timeproto::secondsSince1900({2019, 5, 1, 0, 0, 0}));
    const clocksync::Result refused = clocksync::applyReply(in2019, zone, clock);
    EXPECT_FALSE(refused.clock.ok());
    EXPECT_EQ(refused.received, (LocalDateTime{2019, 5, 1, 0, 0, 0}));
    EXPECT_TRUE(clock.calls.empty());
}
