// The local clock: read it, and set date then time (the two separate steps
// the Windows programs take).
#pragma once

#include "status.h"

#include <cstdint>

struct LocalDateTime {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // Keeps the time of day, changes the date. A failure says what failed
    // and how to fix it.
    virtual Status setDate(int year, int month, int day) = 0;
    // Keeps the date, changes the time of day (whole seconds).
    virtual Status setTime(int hour, int minute, int second) = 0;
    // The earliest instant (UTC seconds since 1900) a time server may
    // report: anything before it is a broken server, not the time.
    virtual std::int64_t earliestTrusted() const = 0;

    // The same clock to the nanosecond, since the Unix epoch (UTC).
    virtual std::int64_t nowUnixNanos() const = 0;
    // Whether this program may set the clock itself (CAP_SYS_TIME).
    virtual bool maySetDirectly() const = 0;
    // Moves the clock by `offsetNanos` at once, keeping the sub-second part.
    virtual Status step(std::int64_t offsetNanos) = 0;
    // Lets the clock run a little faster or slower until it has gained
    // `offsetNanos` (adjtime), so it never jumps.
    virtual Status slew(std::int64_t offsetNanos) = 0;
};

// clock_settime and adjtime on CLOCK_REALTIME; need root or CAP_SYS_TIME.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
    Status setDate(int year, int month, int day) override;
    Status setTime(int hour, int minute, int second) override;
    // When this program was built: the clock cannot be earlier than that.
    std::int64_t earliestTrusted() const override;
    std::int64_t nowUnixNanos() const override;
    // CAP_SYS_TIME in the effective set.
    bool maySetDirectly() const override;
    Status step(std::int64_t offsetNanos) override;
    Status slew(std::int64_t offsetNanos) override;
};

// The effective capabilities of this process, from /proc/self/status
// ("CapEff:" in hexadecimal); 0 when they cannot be read.
std::uint64_t effectiveCapabilities();
