#include "clocksync.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace clocksync {

std::int64_t clockUtcSeconds(const Clock& clock, const TimeZoneInfo& zone) {
    return timeproto::utcSecondsOf(clock.now(), zone);
}

LocalDateTime readReply(const timeproto::TimeReply& reply, const TimeZone& zone, const Clock& clock) {
    const TimeZoneInfo info = zone.query();
    const std::int64_t server = timeproto::decodeReplyNear(reply, clockUtcSeconds(clock, info));
    return timeproto::dateTimeFromSeconds(timeproto::localSeconds(server, info));
}

Result applyReply(const timeproto::TimeReply& reply, const TimeZone& zone, Clock& clock) {
    Result result;
    const TimeZoneInfo info = zone.query();
    const std::int64_t server = timeproto::decodeReplyNear(reply, clockUtcSeconds(clock, info));
    const std::int64_t local = timeproto::localSeconds(server, info);
    const std::int64_t now = timeproto::secondsSince1900(clock.now());
    result.received = timeproto::dateTimeFromSeconds(local);
    const LocalDateTime& t = result.received;
    if (timeproto::decodeReply(reply) == 0) {
        result.clock = Status::failure(ERANGE, "The server sent no time (a count of zero); the clock was not set.");
        return result;
    }
    if (server < clock.earliestTrusted()) {
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
        result.clock = Status::failure(ERANGE, std::string("The server's time (") + when +
                                                   ") is earlier than this program; the clock was not set.");
        return result;
    }
    if (!timeproto::clockDiffers(local, now)) return result;

    result.clockTouched = true;
    result.clock = clock.setDate(t.year, t.month, t.day);
    if (result.clock.ok()) result.clock = clock.setTime(t.hour, t.minute, t.second);
    return result;
}

}  // namespace clocksync
