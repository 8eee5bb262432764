// The time-zone record of the Windows programs, from the C library's zone.
#pragma once

struct TimeZoneInfo {
    // 0 no daylight rules, 1 standard time in force, 2 daylight time in force,
    // -1 the query failed.
    int result = -1;
    int bias = 0;          // minutes, standard time: UTC = local + bias
    int daylightBias = 0;  // minutes added to bias while daylight time is in force
};

class TimeZone {
public:
    virtual ~TimeZone() = default;
    virtual TimeZoneInfo query() const = 0;
};

class SystemTimeZone final : public TimeZone {
public:
    TimeZoneInfo query() const override;
};
