#include "clock.h"

#include "buildtime.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

Status setLocal(std::tm tm) {
    tm.tm_isdst = -1;  // let the zone decide for the new moment
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return Status::failure(EINVAL, "The date or time cannot be represented on this system.");
    timespec ts{t, 0};
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return {};
    int code = errno;
    std::string message = std::string("Cannot set the clock: ") + std::strerror(code);
    if (code == EPERM)
        message += ". Grant the right once with: sudo setcap cap_sys_time,cap_net_bind_service+ep <path of time>";
    return Status::failure(code, message);
}

}  // namespace

LocalDateTime SystemClock::now() const {
    std::tm tm = localNow();
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Status SystemClock::setDate(int year, int month, int day) {
    std::tm tm = localNow();
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    return setLocal(tm);
}

Status SystemClock::setTime(int hour, int minute, int second) {
    std::tm tm = localNow();
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return setLocal(tm);
}

std::int64_t SystemClock::earliestTrusted() const { return SUITE_BUILD_SECONDS_1900; }
