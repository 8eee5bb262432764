#include "timeproto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace timeproto {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil), valid far beyond any year a reply can name.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

constexpr std::int64_t kDay1900 = daysFromCivil(1900, 1, 1);

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t decodeReply(const TimeReply& reply) {
    const std::uint32_t host = (std::uint32_t{reply[0]} << 24) | (std::uint32_t{reply[1]} << 16) |
                               (std::uint32_t{reply[2]} << 8) | std::uint32_t{reply[3]};
    // Read as signed, then corrected: the dates after 1968 are all negative.
    std::int64_t seconds = static_cast<std::int32_t>(host);
    if (seconds < 0) seconds += kTwoTo32;
    return seconds;
}

std::int64_t nearestEra(std::uint32_t seconds, std::int64_t pivotUtcSeconds) {
    const auto pivotLow = static_cast<std::uint32_t>(static_cast<std::uint64_t>(pivotUtcSeconds));
    // The signed distance from the pivot modulo 2^32: -2^31 .. 2^31-1.
    const auto distance = static_cast<std::int32_t>(seconds - pivotLow);
    return pivotUtcSeconds + distance;
}

std::int64_t decodeReplyNear(const TimeReply& reply, std::int64_t pivotUtcSeconds) {
    return nearestEra(static_cast<std::uint32_t>(decodeReply(reply)), pivotUtcSeconds);
}

TimeReply encodeReply(std::int64_t utcSeconds) {
    const auto low = static_cast<std::uint32_t>(utcSeconds & 0xFFFFFFFFLL);
    return {static_cast<std::uint8_t>(low >> 24), static_cast<std::uint8_t>(low >> 16),
            static_cast<std::uint8_t>(low >> 8), static_cast<std::uint8_t>(low)};
}

std::int64_t zoneOffsetMinutes(const TimeZoneInfo& zone) {
    std::int64_t offset = zone.bias;
    if (zone.result == 2) offset += zone.daylightBias;
    return offset;
}

std::int64_t localSeconds(std::int64_t serverSeconds, const TimeZoneInfo& zone) {
    return serverSeconds - zoneOffsetMinutes(zone) * 60;
}

std::int64_t secondsSince1900(const LocalDateTime& t) {
    const std::int64_t days =
        daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - kDay1900;
    return days * kSecondsPerDay + t.hour * 3600LL + t.minute * 60LL + t.second;
}

LocalDateTime dateTimeFromSeconds(std::int64_t seconds) {
    const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
    const std::int64_t rest = seconds - days * kSecondsPerDay;
    LocalDateTime t;
    civilFromDays(days + kDay1900, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

double dateValue(std::int64_t seconds) {
    return (static_cast<double>(seconds) + 172800.0) / 86400.0;
}

bool clockDiffers(std::int64_t localSeconds, std::int64_t nowSeconds) {
    // Both are whole seconds, so the rounded difference is zero exactly when
    // they are equal; comparing them never overflows as a 32-bit cast would.
    return localSeconds != nowSeconds;
}

std::int64_t utcSecondsOf(const LocalDateTime& now, const TimeZoneInfo& zone) {
    return secondsSince1900(now) + zoneOffsetMinutes(zone) * 60;
}

TimeReply serverReply(const LocalDateTime& now, const TimeZoneInfo& zone) {
    return encodeReply(utcSecondsOf(now, zone));
}

std::string timeZoneDescription(int bias) {
    const double hours = bias / 60.0;
    char number[32];
    std::snprintf(number, sizeof number, "%.15g", std::fabs(hours));
    const double rounded = std::nearbyint(hours);  // half to even
    std::string text = "GMT ";
    text += bias >= 0 ? "minus " : "plus ";
    text += number;
    text += (rounded == 1.0 || rounded == -1.0) ? " hour" : " hours";
    return text;
}

}  // namespace timeproto
