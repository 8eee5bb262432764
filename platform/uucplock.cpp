#include "uucplock.h"

#include <cstdint>
#include <cstring>

namespace uucplock {

std::string fileName(std::string_view device) {
    constexpr std::string_view dev = "/dev/";
    if (device.substr(0, dev.size()) == dev) device.remove_prefix(dev.size());
    std::string name = "LCK..";
    for (char c : device) name += c == '/' ? '_' : c;
    return name;
}

long holder(std::string_view content) {
    std::string_view line = content.substr(0, content.find('\n'));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty() && line.size() <= 10) {
        long pid = 0;
        bool digits = true;
        for (char c : line) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            pid = pid * 10 + (c - '0');
        }
        if (digits) return pid > 0 && pid <= INT32_MAX ? pid : 0;
    }
    if (content.size() == sizeof(std::int32_t)) {
        std::int32_t pid = 0;
        std::memcpy(&pid, content.data(), sizeof pid);
        return pid > 0 ? pid : 0;
    }
    return 0;
}

}  // namespace uucplock
