#include "clocksync.h"

#include "trust.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace clocksync {

LocalDateTime localTimeOf(std::int64_t unixNanos, const TimeZone& zone) {
    constexpr std::int64_t kNanos = 1000000000LL;
    constexpr std::int64_t kUnixIn1900 = 2208988800LL;
    std::int64_t seconds = unixNanos / kNanos;
    if (unixNanos < 0 && seconds * kNanos != unixNanos) --seconds;
    return timeproto::dateTimeFromSeconds(timeproto::localSeconds(seconds + kUnixIn1900, zone.query()));
}

std::int64_t clockUtcSeconds(const Clock& clock, const TimeZoneInfo& zone) {
    return timeproto::utcSecondsOf(clock.now(), zone);
}

LocalDateTime readReply(const timeproto::TimeReply& reply, const TimeZone& zone, const Clock& clock) {
    const TimeZoneInfo info = zone.query();
    const std::int64_t server = timeproto::decodeReplyNear(reply, clockUtcSeconds(clock, info));
    return timeproto::dateTimeFromSeconds(timeproto::localSeconds(server, info));
}

Plan planReply(const timeproto::TimeReply& reply, const TimeZone& zone, const Clock& clock) {
    Plan plan;
    const TimeZoneInfo info = zone.query();
    plan.serverUtc = timeproto::decodeReplyNear(reply, clockUtcSeconds(clock, info));
    const std::int64_t local = timeproto::localSeconds(plan.serverUtc, info);
    plan.received = timeproto::dateTimeFromSeconds(local);
    plan.difference = local - timeproto::secondsSince1900(clock.now());
    const LocalDateTime& t = plan.received;
    if (timeproto::decodeReply(reply) == 0) {
        plan.refused = Status::failure(ERANGE, "The server sent no time (a count of zero); the clock was not set.");
    } else if (const trust::Judgement j = trust::judgeTimeProtocol(t, plan.serverUtc, clock.earliestTrusted());
               j.verdict != trust::Verdict::Take) {
        plan.refused = Status::failure(ERANGE, j.text);
    }
    return plan;
}

Status setClock(const Plan& plan, Clock& clock) {
    const LocalDateTime& t = plan.received;
    Status status = clock.setDate(t.year, t.month, t.day);
    if (status.ok()) status = clock.setTime(t.hour, t.minute, t.second);
    return status;
}

Result applyReply(const timeproto::TimeReply& reply, const TimeZone& zone, Clock& clock) {
    const Plan plan = planReply(reply, zone, clock);
    Result result;
    result.received = plan.received;
    result.clock = plan.refused;
    if (!plan.refused.ok() || !plan.differs()) return result;
    result.clockTouched = true;
    result.clock = setClock(plan, clock);
    return result;
}

}  // namespace clocksync
