#include "trust.h"

#include <cstdio>
#include <cstdlib>

namespace trust {

namespace {
constexpr std::int64_t kNanos = 1000000000LL;
}

std::string noAnswerText(const std::string& host, int deadlineMs) {
    return "no answer from " + host + " within " + std::to_string(deadlineSeconds(deadlineMs)) + " s";
}

std::string signedSeconds(std::int64_t offsetNanos) {
    // Rounded to the nearest second: a measured -1001 s is -1000.9998 s.
    const std::int64_t half = offsetNanos >= 0 ? kNanos / 2 : -kNanos / 2;
    const std::int64_t seconds = (offsetNanos + half) / kNanos;
    return (seconds >= 0 ? "+" : "-") + std::to_string(std::llabs(seconds));
}

std::string beforeFloorText(const LocalDateTime& t) {
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return std::string("The server's time (") + when + ") is earlier than this program; the clock was not set.";
}

std::string panicText(std::int64_t offsetNanos) {
    return "The server's time differs from this clock by " + signedSeconds(offsetNanos) + " s, more than " +
           std::to_string(kPanicSeconds) + " s; the clock was not set.";
}

std::string panicQuestion(const LocalDateTime& t, std::int64_t offsetNanos) {
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return std::string("The server says it is ") + when + ", " + signedSeconds(offsetNanos) +
           " s from this clock (more than " + std::to_string(kPanicSeconds) +
           " s). Set the clock to the server's time?";
}

std::string staleText(const std::string& host, std::int64_t ageMs) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(ageMs) / 1000.0);
    return "The reply of " + host + " took " + seconds + " s to arrive, so its time is that old; the clock was not set.";
}

Judgement judgeTimeProtocol(const LocalDateTime& received, std::int64_t serverUtc, std::int64_t floorUtc) {
    if (serverUtc < floorUtc) return {Verdict::BeforeFloor, beforeFloorText(received)};
    return {};
}

Judgement judgeNtp(const LocalDateTime& received, std::int64_t serverUtc, std::int64_t offsetNanos,
                   std::int64_t clockUtc, std::int64_t floorUtc, bool firstSinceStart) {
    if (serverUtc < floorUtc) return {Verdict::BeforeFloor, beforeFloorText(received)};
    const bool clockBeforeFloor = clockUtc < floorUtc;
    if (firstSinceStart && clockBeforeFloor) return {};
    // Compared in nanoseconds: a threshold in whole seconds must not let 1000.9 s pass.
    if (offsetNanos > kPanicSeconds * kNanos || offsetNanos < -kPanicSeconds * kNanos)
        return {Verdict::Panic, panicText(offsetNanos)};
    return {};
}

}  // namespace trust
