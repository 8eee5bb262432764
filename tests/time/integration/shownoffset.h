// What an NTP status line says ("... (offset +3.2 ms, delay 0.9 ms)"), and
// how near the truth its offset must be.
#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>

// The offset shown, in nanoseconds; INT64_MIN when the line shows none.
inline std::int64_t shownOffset(const QString& status) {
    const int at = status.indexOf("offset ");
    if (at < 0) return INT64_MIN;
    return static_cast<std::int64_t>(status.mid(at + 7).section(' ', 0, 0).toDouble() * 1e6);
}

// Within 1 ms on a loopback that answers in well under 2 ms. A machine so
// loaded that the round trip took longer cannot tell its own scheduling
// from the path: there the bound is half the delay, as the arithmetic allows.
inline double offsetTolerance(const QString& status) {
    const double delayNanos = status.section("delay ", 1).section(' ', 0, 0).toDouble() * 1e6;
    return std::max(1.0e6, delayNanos / 2);
}
