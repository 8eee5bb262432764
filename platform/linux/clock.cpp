#include "clock.h"

#include <linux/capability.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

constexpr std::int64_t kNanos = 1000000000LL;

Status clockFailure(int code) {
    std::string message = std::string("Cannot set the clock: ") + std::strerror(code);
    if (code == EPERM)
        message += ". Grant the right once with: sudo setcap cap_sys_time,cap_net_bind_service+ep <path of time>";
    return Status::failure(code, message);
}

Status setLocal(std::tm tm) {
    tm.tm_isdst = -1;  // let the zone decide for the new moment
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return Status::failure(EINVAL, "The date or time cannot be represented on this system.");
    timespec ts{t, 0};
    if (clock_settime(CLOCK_REALTIME, &ts) == 0) return {};
    return clockFailure(errno);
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

std::int64_t SystemClock::nowUnixNanos() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * kNanos + ts.tv_nsec;
}

std::uint64_t effectiveCapabilities() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

bool SystemClock::maySetDirectly() const { return (effectiveCapabilities() >> CAP_SYS_TIME) & 1; }

Status SystemClock::step(std::int64_t offsetNanos) {
    // Read and set back to back, so only the nanoseconds between the two
    // calls are lost.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::int64_t target = static_cast<std::int64_t>(ts.tv_sec) * kNanos + ts.tv_nsec + offsetNanos;
    timespec to{static_cast<time_t>(target / kNanos), static_cast<long>(target % kNanos)};
    if (to.tv_nsec < 0) {
        to.tv_nsec += kNanos;
        --to.tv_sec;
    }
    if (clock_settime(CLOCK_REALTIME, &to) == 0) return {};
    return clockFailure(errno);
}

Status SystemClock::slew(std::int64_t offsetNanos) {
    const std::int64_t micros = offsetNanos / 1000;
    timeval delta{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    if (adjtime(&delta, nullptr) == 0) return {};
    return clockFailure(errno);
}
