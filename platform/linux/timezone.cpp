#include "timezone.h"

#include <ctime>

// Windows' record: Bias is the standard-time offset in minutes west of UTC,
// DaylightBias what daylight time adds to it. The C library gives the offset
// in force now (tm_gmtoff) and whether it is daylight time; the standard
// offset is read from a moment of this year that is not in daylight time.
TimeZoneInfo SystemTimeZone::query() const {
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &tm)) return {-1, 0, 0};

    // The zone's own standard offset, for zones in daylight time all year.
    long standardGmtoff = tm.tm_isdst > 0 ? -timezone : tm.tm_gmtoff;
    bool hasDaylight = tm.tm_isdst > 0;
    // Probe the first of each month for the other kind of time.
    for (int month = 0; month < 12; ++month) {
        std::tm probe{};
        probe.tm_year = tm.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        std::time_t t = std::mktime(&probe);
        std::tm local{};
        if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local)) continue;
        if (local.tm_isdst > 0) hasDaylight = true;
        else if (tm.tm_isdst > 0) standardGmtoff = local.tm_gmtoff;
    }

    TimeZoneInfo info;
    info.bias = static_cast<int>(-standardGmtoff / 60);
    if (tm.tm_isdst > 0) {
        info.result = 2;
        info.daylightBias = static_cast<int>(-tm.tm_gmtoff / 60) - info.bias;
    } else {
        info.result = hasDaylight ? 1 : 0;
        info.daylightBias = hasDaylight ? -60 : 0;
    }
    return info;
}
