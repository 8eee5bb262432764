#include "clocksync.h"

#include "fakeclock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

const timeproto::TimeReply k2000Reply{0xBC, 0x17, 0xC2, 0x00};  // 2000-01-01 00:00:00 UTC

struct ClockSync : ::testing::Test {
    FakeClock clock;
    FakeTimeZone zone;
};

}  // namespace

TEST_F(ClockSync, SetsDateThenTimeWhenTheClockDiffers) {
    clock.current = {2010, 6, 15, 12, 30, 0};
    const auto result = clocksync::applyReply(k2000Reply, zone, clock);
    EXPECT_TRUE(result.clockTouched);
    EXPECT_TRUE(result.clock.ok());
    ASSERT_EQ(clock.calls.size(), 2u);
    EXPECT_EQ(clock.calls[0].what, 'd');
    EXPECT_EQ(clock.calls[0].a, 2000);
    EXPECT_EQ(clock.calls[0].b, 1);
    EXPECT_EQ(clock.calls[0].c, 1);
    EXPECT_EQ(clock.calls[1].what, 't');
    EXPECT_EQ(clock.calls[1].a, 0);
    EXPECT_EQ(clock.current, (LocalDateTime{2000, 1, 1, 0, 0, 0}));
}

TEST_F(ClockSync, EqualClockIsNotTouched) {
    clock.current = {2000, 1, 1, 0, 0, 0};
    const auto result = clocksync::applyReply(k2000Reply, zone, clock);
    EXPECT_FALSE(result.clockTouched);
    EXPECT_TRUE(result.clock.ok());
    EXPECT_TRUE(clock.calls.empty());
    EXPECT_EQ(result.received, clock.current);
}

TEST_F(ClockSync, ZoneRuleAppliesToTheReceivedTime) {
    clock.current = {2010, 6, 15, 12, 30, 0};  // only chooses the era
    struct Case { TimeZoneInfo zone; LocalDateTime local; };
    const Case cases[] = {
        {{2, 300, -60}, {1999, 12, 31, 20, 0, 0}},   // daylight: 240 minutes
        {{1, 300, -60}, {1999, 12, 31, 19, 0, 0}},   // standard: 300 minutes
        {{-1, 300, -60}, {1999, 12, 31, 19, 0, 0}},  // failed query: Bias
        {{1, -60, 0}, {2000, 1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        zone.info = c.zone;
        EXPECT_EQ(clocksync::readReply(k2000Reply, zone, clock), c.local) << c.zone.result << " " << c.zone.bias;
    }
}

TEST_F(ClockSync, RefusedDateStopsBeforeTheTime) {
    clock.current = {2010, 6, 15, 12, 30, 0};
    clock.nextResult = Status::failure(1, "Cannot set the clock: Operation not permitted");
    const auto result = clocksync::applyReply(k2000Reply, zone, clock);
    EXPECT_TRUE(result.clockTouched);
    EXPECT_FALSE(result.clock.ok());
    EXPECT_EQ(result.clock.code(), 1);
    ASSERT_EQ(clock.calls.size(), 1u);
    EXPECT_EQ(clock.calls[0].what, 'd');
}

TEST_F(ClockSync, AReplyBeforeTheTrustedFloorLeavesTheClockAlone) {
    clock.current = {2010, 6, 15, 12, 30, 0};
    clock.earliest = 3155673600LL;  // 2000-01-01 00:00:00 UTC
    const timeproto::TimeReply before{0xBC, 0x17, 0xC1, 0xFF};
    const timeproto::TimeReply zeros{0, 0, 0, 0};
    // Zero is what a broken server sends; in the era nearest 2010 it would
    // even read as 2036.
    for (const auto& [reply, why] : {std::pair{zeros, "sent no time"}, {before, "earlier than this program"}}) {
        const auto result = clocksync::applyReply(reply, zone, clock);
        EXPECT_FALSE(result.clockTouched);
        EXPECT_FALSE(result.clock.ok());
        EXPECT_NE(result.clock.text().find(why), std::string::npos) << result.clock.text();
        EXPECT_TRUE(clock.calls.empty());
    }
    EXPECT_TRUE(clocksync::applyReply(k2000Reply, zone, clock).clock.ok());  // the floor itself is trusted
}

TEST(SystemClockFloor, IsWhenTheProgramWasBuilt) {
    const std::int64_t floor = SystemClock().earliestTrusted();
    EXPECT_GT(floor, 3944678400LL);  // 2025-01-01
    EXPECT_LE(floor, std::int64_t(std::time(nullptr)) + 2208988800LL);
}
