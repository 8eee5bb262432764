// Small facts about the machine.
#pragma once

#include <cstdint>
#include <string>

namespace machine {
std::uint64_t totalPhysicalMemoryBytes();   // sysinfo(2)
std::string computerName();                 // the host name
}  // namespace machine
