#include "clocksync.h"

namespace clocksync {

LocalDateTime readReply(const timeproto::TimeReply& reply, const TimeZone& zone) {
    const TimeZoneInfo info = zone.query();
    return timeproto::dateTimeFromSeconds(timeproto::localSeconds(timeproto::decodeReply(reply), info));
}

Result applyReply(const timeproto::TimeReply& reply, const TimeZone& zone, Clock& clock) {
    Result result;
    const std::int64_t local = timeproto::localSeconds(timeproto::decodeReply(reply), zone.query());
    const std::int64_t now = timeproto::secondsSince1900(clock.now());
    result.received = timeproto::dateTimeFromSeconds(local);
    if (!timeproto::clockDiffers(local, now)) return result;

    result.clockTouched = true;
    const LocalDateTime& t = result.received;
    result.clock = clock.setDate(t.year, t.month, t.day);
    if (result.clock.ok()) result.clock = clock.setTime(t.hour, t.minute, t.second);
    return result;
}

}  // namespace clocksync
