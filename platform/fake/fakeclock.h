// A clock and time zone the test sets; setDate/setTime are recorded, never
// applied to the machine.
#pragma once

#include "clock.h"
#include "timezone.h"

#include <ctime>
#include <vector>

class FakeClock : public Clock {
public:
    LocalDateTime current;
    Status nextResult;                       // what set* answers (default ok)
    struct Call { char what; int a, b, c; }; // 'd' date y m d, 't' time h m s
    std::vector<Call> calls;
    std::int64_t earliest = 0;               // what earliestTrusted() answers

    std::int64_t earliestTrusted() const override { return earliest; }

    // The nanosecond clock is the machine's, moved by what step() was given.
    bool capable = true;                      // what maySetDirectly() answers
    std::int64_t shiftNanos = 0;
    struct Move { char what; std::int64_t nanos; };  // 's' step, 'w' slew
    std::vector<Move> moves;
    std::int64_t nowUnixNanos() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec + shiftNanos;
    }
    bool maySetDirectly() const override { return capable; }
    Status step(std::int64_t nanos) override {
        moves.push_back({'s', nanos});
        if (nextResult.ok()) shiftNanos += nanos;
        return nextResult;
    }
    Status slew(std::int64_t nanos) override {
        moves.push_back({'w', nanos});
        if (nextResult.ok()) shiftNanos += nanos;
        return nextResult;
    }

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
