#include "evdevscan.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<bool> parseCapabilityBitmap(const std::string& text) {
    std::vector<unsigned long> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(std::strtoul(word.c_str(), nullptr, 16));
    std::reverse(words.begin(), words.end());
    std::vector<bool> bits(words.size() * kBitsPerLong);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = testBit(words.data(), i);
    return bits;
}

bool looksLikeKeyboard(const std::vector<bool>& keyBits) {
    // Power buttons and media remotes have keys too, but no letters.
    for (int code : {KEY_A, KEY_Z, KEY_Q, KEY_M, KEY_ENTER, KEY_LEFTSHIFT})
        if (static_cast<std::size_t>(code) >= keyBits.size() || !keyBits[static_cast<std::size_t>(code)])
            return false;
    return true;
}

namespace {

// Key capabilities from sysfs; false when sysfs has no answer.
bool sysfsKeyBits(const std::string& sysDir, const std::string& name, std::vector<bool>* bits) {
    std::ifstream in(sysDir + "/" + name + "/device/capabilities/key");
    if (!in) return false;
    std::string text;
    std::getline(in, text);
    *bits = parseCapabilityBitmap(text);
    return true;
}

std::vector<bool> ioctlKeyBits(int fd) {
    unsigned long words[KEY_MAX / kBitsPerLong + 1] = {};
    std::vector<bool> bits;
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof words), words) < 0) return bits;
    bits.resize(KEY_MAX + 1);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = testBit(words, i);
    return bits;
}

bool isEventNode(const char* name) {
    if (std::string_view(name).substr(0, 5) != "event" || !name[5]) return false;
    for (const char* c = name + 5; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

}  // namespace

KeyboardScan scanKeyboards(const std::string& devDir, const std::string& sysDir,
                           const std::vector<std::string>& skip) {
    KeyboardScan scan;
    DIR* dir = opendir(devDir.c_str());
    if (!dir) {
        scan.dirError = errno;
        return scan;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (isEventNode(entry->d_name)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string node = devDir + "/" + name;
        if (std::find(skip.begin(), skip.end(), node) != skip.end()) continue;
        std::vector<bool> bits;
        const bool known = sysfsKeyBits(sysDir, name, &bits);
        if (known && !looksLikeKeyboard(bits)) continue;
        UniqueFd fd(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0) {
            // Without sysfs an unreadable node may be anything; say nothing.
            if (!known) continue;
            if (scan.unreadable.empty()) scan.unreadableError = errno;
            scan.unreadable.push_back(node);
            continue;
        }
        if (!known && !looksLikeKeyboard(ioctlKeyBits(fd.get()))) continue;
        scan.readable.push_back({node, std::move(fd)});
    }
    return scan;
}
