#include "machine.h"

#include <climits>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace machine {

std::uint64_t totalPhysicalMemoryBytes() {
    struct ::sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

std::string computerName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace machine
