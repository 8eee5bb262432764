// A clock and time zone the test sets; setDate/setTime are recorded, never
// applied to the machine.
#pragma once

#include "clock.h"
#include "timezone.h"

#include <vector>

class FakeClock : public Clock {
public:
    LocalDateTime current;
    Status nextResult;                       // what set* answers (default ok)
    struct Call { char what; int a, b, c; }; // 'd' date y m d, 't' time h m s
    std::vector<Call> calls;
    std::int64_t earliest = 0;               // what earliestTrusted() answers

    std::int64_t earliestTrusted() const override { return earliest; }

    LocalDateTime now() const override { return current; }
    Status setDate(int y, int m, int d) override {
        calls.push_back({'d', y, m, d});
        if (nextResult.ok()) { current.year = y; current.month = m; current.day = d; }
        return nextResult;
    }
    Status setTime(int h, int m, int s) override {
        calls.push_back({'t', h, m, s});
        if (nextResult.ok()) { current.hour = h; current.minute = m; current.second = s; }
        return nextResult;
    }
};

class FakeTimeZone : public TimeZone {
public:
    TimeZoneInfo info{1, 0, 0};
    TimeZoneInfo query() const override { return info; }
};
