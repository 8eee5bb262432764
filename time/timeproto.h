// The Time Protocol (RFC 868) reply and the time arithmetic around it.
//
// A reply is exactly 4 bytes: the unsigned count of seconds since
// 1 January 1900 00:00:00 UTC, most significant byte first. The client sends
// nothing; the server sends the 4 bytes.
//
// Local date-times are counted as whole seconds since the local literal
// "01 Jan 1900 00:00:00" (proleptic Gregorian calendar, 86400 seconds a day,
// no leap seconds). The time-zone offset is in minutes, local = UTC - offset:
// Bias + DaylightBias while daylight time is in force (result 2), otherwise
// Bias (standard time, no rules, or a failed query).
//
// Everything here is pure: no clock, no zone query, no I/O. All counts are
// 64-bit, so no date after 1968 (at or above 2^31 seconds) can overflow.
#pragma once

#include "clock.h"
#include "timezone.h"

#include <array>
#include <cstdint>
#include <string>

namespace timeproto {

using TimeReply = std::array<std::uint8_t, 4>;

inline constexpr std::int64_t kTwoTo32 = 4294967296LL;
inline constexpr char kEpochLiteral[] = "01 Jan 1900 00:00:00";

// The server seconds of a reply, 0 .. 2^32-1: the bytes read as a signed
// 32-bit integer in host order, plus 2^32 when negative.
std::int64_t decodeReply(const TimeReply& reply);

// The server seconds of a reply in the 136-year era that puts them nearest
// `pivotUtcSeconds` (this clock's UTC seconds since 1900), within 2^31 s
// (68 years), as NTP resolves its eras: after 7 February 2036 06:28:16 UTC
// the count wraps, and a small count means the next era, not 1900.
std::int64_t decodeReplyNear(const TimeReply& reply, std::int64_t pivotUtcSeconds);
// Any 32-bit count of seconds since 1900 resolved the same way.
std::int64_t nearestEra(std::uint32_t seconds, std::int64_t pivotUtcSeconds);

// The reply that carries `utcSeconds`: their low 32 bits, most significant
// byte first (what the server sends). Modulo 2^32, so the count wraps in
// 2036 as every RFC 868 server's does, and never clamps or overflows.
TimeReply encodeReply(std::int64_t utcSeconds);

// The offset rule above, in minutes.
std::int64_t zoneOffsetMinutes(const TimeZoneInfo& zone);

// Server seconds - offset * 60.
std::int64_t localSeconds(std::int64_t serverSeconds, const TimeZoneInfo& zone);

// Whole seconds from "01 Jan 1900 00:00:00" to a local date-time (negative
// before it), and back.
std::int64_t secondsSince1900(const LocalDateTime& t);
LocalDateTime dateTimeFromSeconds(std::int64_t seconds);

// The date value: days since 30 December 1899 00:00 (day 2 is 1 January
// 1900), the time of day as the fraction: (seconds + 172800) / 86400.
double dateValue(std::int64_t seconds);

// Whether the clock must be set: the difference, rounded half to even, is
// not zero. Only its being zero matters; sign and size are never shown.
bool clockDiffers(std::int64_t localSeconds, std::int64_t nowSeconds);

// The server's direction: the UTC seconds of a local clock reading (now
// seconds + offset * 60), and the reply for it.
std::int64_t utcSecondsOf(const LocalDateTime& now, const TimeZoneInfo& zone);
TimeReply serverReply(const LocalDateTime& now, const TimeZoneInfo& zone);

// The caption of the time-zone label from the plain standard-time Bias:
// "GMT minus 5 hours", "GMT plus 1 hour", "GMT minus 5.5 hours",
// "GMT minus 0 hours".
std::string timeZoneDescription(int bias);

}  // namespace timeproto
