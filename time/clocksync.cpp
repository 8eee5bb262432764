#include "clocksync.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace clocksync {

LocalDateTime readReply(const timeproto::TimeReply& reply, const TimeZone& zone) {
    const TimeZoneInfo info = zone.query();
    return timeproto::dateTimeFromSeconds(timeproto::localSeconds(timeproto::decodeReply(reply), info));
}

Result applyReply(const timeproto::TimeReply& reply, const TimeZone& zone, Clock& clock) {
    Result result;
    const std::int64_t server = timeproto::decodeReply(reply);
    const std::int64_t local = timeproto::localSeconds(server, zone.query());
    const std::int64_t now = timeproto::secondsSince1900(clock.now());
    result.received = timeproto::dateTimeFromSeconds(local);
    const LocalDateTime& t = result.received;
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
