// The two built-in lists of public Time Protocol (RFC 868, TCP port 37)
// servers offered by the Time Settings window: primary (stratum 1) and
// secondary (stratum 2). Each entry reads "host (address)"; a few are a bare
// host name. Only the part before the first blank is ever used as a host.
#pragma once

#include <span>
#include <string_view>

namespace hostlists {
std::span<const std::string_view> primary();    // 38 entries
std::span<const std::string_view> secondary();  // 53 entries

// The list the settings window opens with for `host`: 1 (secondary) when an
// entry of the secondary list contains it (case-sensitive), else 0 (the
// primary list, which also takes the hosts a user typed). An empty host is
// in no entry.
int listFor(std::string_view host);
}
