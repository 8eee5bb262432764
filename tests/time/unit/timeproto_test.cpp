#include "timeproto.h"

#include <gtest/gtest.h>

using namespace timeproto;

namespace {

constexpr std::int64_t k2000 = 3155673600LL;  // 2000-01-01 00:00:00 UTC since 1900

LocalDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return {y, mo, d, h, mi, s}; }

}  // namespace

TEST(TimeReply, DecodesBothHalvesOfTheUnsignedRange) {
    struct Case { TimeReply bytes; std::int64_t seconds; };
    const Case cases[] = {
        {{0xBC, 0x17, 0xC2, 0x00}, k2000},              // top bit set: the 2^32 correction
        {{0x7F, 0xFF, 0xFF, 0xFF}, 2147483647LL},       // top bit clear: taken as it is
        {{0x00, 0x00, 0x00, 0x00}, 0},
        {{0x80, 0x00, 0x00, 0x00}, 2147483648LL},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 4294967295LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeReply(c.bytes), c.seconds);
        EXPECT_EQ(encodeReply(c.seconds), c.bytes);
    }
}

TEST(TimeReply, EncodeKeepsTheLowThirtyTwoBits) {
    EXPECT_EQ(encodeReply(kTwoTo32 + 5), (TimeReply{0, 0, 0, 5}));
}

TEST(TimeZoneOffset, DaylightOnlyWhenTheZoneSaysSo) {
    struct Case { TimeZoneInfo zone; std::int64_t offset; };
    const Case cases[] = {
        {{2, 300, -60}, 240},   // daylight time in force
        {{1, 300, -60}, 300},   // standard time
        {{0, 300, -60}, 300},   // no daylight rules
        {{-1, 300, -60}, 300},  // failed query: like standard time
        {{1, -60, 0}, -60},
    };
    for (const Case& c : cases) EXPECT_EQ(zoneOffsetMinutes(c.zone), c.offset) << c.zone.result;
    EXPECT_EQ(localSeconds(k2000, {2, 300, -60}), k2000 - 240 * 60);
}

TEST(LocalSeconds, CountFromTheLocalLiteralBothWays) {
    struct Case { LocalDateTime t; std::int64_t seconds; };
    const Case cases[] = {
        {at(1900, 1, 1), 0},
        {at(1899, 12, 31, 23, 59, 59), -1},
        {at(1900, 3, 1), 59 * 86400LL},        // 1900 is not a leap year
        {at(2000, 1, 1), k2000},
        {at(2000, 3, 1), k2000 + 60 * 86400LL}, // 2000 is
        {at(1968, 1, 20, 3, 14, 7), 2147483647LL},
        {at(2036, 2, 7, 6, 28, 15), 4294967295LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secondsSince1900(c.t), c.seconds) << c.seconds;
        EXPECT_EQ(dateTimeFromSeconds(c.seconds), c.t) << c.seconds;
    }
}

TEST(DateValue, CountsDaysFromThirtiethOfDecember1899) {
    EXPECT_DOUBLE_EQ(dateValue(0), 2.0);
    EXPECT_DOUBLE_EQ(dateValue(k2000), 36526.0);
    EXPECT_DOUBLE_EQ(dateValue(k2000 + 43200), 36526.5);
}

TEST(ClockComparison, OnlyEqualSecondsLeaveTheClockAlone) {
    EXPECT_FALSE(clockDiffers(k2000, k2000));
    EXPECT_TRUE(clockDiffers(k2000, k2000 + 1));
    // Far beyond a 32-bit difference: still just "differs".
    EXPECT_TRUE(clockDiffers(4294967295LL, -4294967295LL));
}

TEST(ServerReply, SameInstantFromEveryZone) {
    const TimeReply expected{0xBC, 0x17, 0xC2, 0x00};
    EXPECT_EQ(serverReply(at(2000, 1, 1), {1, 0, 0}), expected);
    EXPECT_EQ(serverReply(at(2000, 1, 1, 1), {1, -60, 0}), expected);        // UTC+1, standard time
    EXPECT_EQ(serverReply(at(1999, 12, 31, 20), {2, 300, -60}), expected);   // UTC-5 in daylight time
    EXPECT_EQ(serverReply(at(1999, 12, 31, 19), {-1, 300, -60}), expected);  // failed query: Bias only
}

TEST(TimeZoneDescription, Captions) {
    struct Case { int bias; const char* text; };
    const Case cases[] = {
        {300, "GMT minus 5 hours"},
        {-60, "GMT plus 1 hour"},
        {60, "GMT minus 1 hour"},
        {0, "GMT minus 0 hours"},
        {-330, "GMT plus 5.5 hours"},
        {90, "GMT minus 1.5 hours"},   // rounds to 2: plural
        {45, "GMT minus 0.75 hour"},   // rounds to 1: singular
        {20, "GMT minus 0.333333333333333 hours"},
    };
    for (const Case& c : cases) EXPECT_EQ(timeZoneDescription(c.bias), c.text);
}
