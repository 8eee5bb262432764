// What a received reply does to the local clock: decode it, apply the zone's
// offset, compare with the clock and, only when they differ, set the date
// and then the time of day (whole seconds). Plain C++ over the Clock and
// TimeZone seams, so tests run it against a fake clock.
#pragma once

#include "clock.h"
#include "timeproto.h"
#include "timezone.h"

namespace clocksync {

struct Result {
    LocalDateTime received;  // the reply as a local date-time
    bool clockTouched = false;  // the clock differed, so setting was tried
    Status clock;            // ok, or why the date or the time could not be set
};

// A reply read against the clock, before anything is set.
struct Plan {
    LocalDateTime received;      // the reply as a local date-time
    std::int64_t serverUtc = 0;  // the reply in UTC seconds since 1900, in the clock's era
    std::int64_t difference = 0; // received minus the clock, whole seconds
    Status refused;              // not ok: the reply is no time (zero, before the floor)
    bool differs() const { return difference != 0; }
};
Plan planReply(const timeproto::TimeReply& reply, const TimeZone& zone, const Clock& clock);
// Sets the date, then (when that worked) the time of day of `plan.received`.
Status setClock(const Plan& plan, Clock& clock);

// Steps of the receiving algorithm: decode, offset, compare, set date, set
// time. A failed date setting stops before the time is set. The reply is
// decoded in the era nearest this clock (so it keeps working after the 2036
// wrap); one before the clock's earliestTrusted(), or a count of zero (what
// broken servers send), is refused with an error and the clock is left alone.
Result applyReply(const timeproto::TimeReply& reply, const TimeZone& zone, Clock& clock);

// The reply as a local date-time without touching any clock (the host
// test); `clock` only chooses the era.
LocalDateTime readReply(const timeproto::TimeReply& reply, const TimeZone& zone, const Clock& clock);

// An instant in Unix nanoseconds (an NTP server's time) as a local
// date-time by the zone rule, whole seconds.
LocalDateTime localTimeOf(std::int64_t unixNanos, const TimeZone& zone);

// The UTC seconds since 1900 that this clock reads now: the pivot of the era.
std::int64_t clockUtcSeconds(const Clock& clock, const TimeZoneInfo& zone);

}  // namespace clocksync
