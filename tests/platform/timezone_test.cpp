#include "timezone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
// Runs the query with TZ set; the zone's daylight state depends on today's
// date, so the expectations are given for both states.
TimeZoneInfo queryIn(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
    TimeZoneInfo info = SystemTimeZone().query();
    ::unsetenv("TZ");
    ::tzset();
    return info;
}
}  // namespace

TEST(SystemTimeZone, GivesTheWindowsBiasRecord) {
    TimeZoneInfo utc = queryIn("UTC");
    EXPECT_EQ(utc.result, 0);
    EXPECT_EQ(utc.bias, 0);

    TimeZoneInfo kolkata = queryIn("Asia/Kolkata");  // UTC+5:30, no daylight time
    EXPECT_EQ(kolkata.result, 0);
    EXPECT_EQ(kolkata.bias, -330);

    TimeZoneInfo ny = queryIn("America/New_York");
    EXPECT_EQ(ny.bias, 300);
    ASSERT_TRUE(ny.result == 1 || ny.result == 2);
    EXPECT_EQ(ny.daylightBias, -60);

    // A POSIX rule with daylight time all year round tests the daylight branch
    // whatever today's date is.
    TimeZoneInfo always = queryIn("EST5EDT,0/0,J365/25");
    EXPECT_EQ(always.result, 2);
    EXPECT_EQ(always.bias, 300);
    EXPECT_EQ(always.daylightBias, -60);
}
