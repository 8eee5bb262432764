#include "linuxmci.h"

#include "cddrives.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sstream>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> words(std::string_view command) {
    std::istringstream in{std::string(command)};
    std::vector<std::string> out;
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Drops the flags every command may carry.
void dropFlags(std::vector<std::string>& w) {
    std::erase_if(w, [](const std::string& x) { return same(x, "wait") || same(x, "shareable"); });
}

std::string systemReason(int error) {
    std::string reason = std::strerror(error);
    if (error == EACCES || error == EPERM)
        reason += " (add yourself to the cdrom group: sudo adduser $USER cdrom, then log in again)";
    return reason;
}

}  // namespace

std::string mciErrorText(unsigned code) {
    switch (code) {
    case kMciOk: return "The specified command was carried out.";
    case kMciInvalidDeviceId: return "Invalid MCI device ID. Use the ID returned when opening the MCI device.";
    case kMciUnrecognizedKeyword: return "The driver cannot recognize the specified command parameter.";
    case kMciUnrecognizedCommand: return "The driver cannot recognize the specified command.";
    case kMciHardware: return "There is a problem with your media device. Make sure it is working correctly or contact the device manufacturer.";
    case kMciInvalidDeviceName: return "The specified device is not open or is not recognized by MCI.";
    case kMciDeviceOpen: return "The device name is already being used as an alias by this application. Use a unique alias.";
    case kMciCannotLoadDriver: return "There is an undetectable problem in loading the specified device driver.";
    case kMciMissingCommandString: return "No command was specified.";
    case kMciMissingParameter: return "The specified command requires a parameter. Please supply one.";
    case kMciUnsupportedFunction: return "The MCI device you are using does not support the specified command.";
    case kMciDeviceNotReady: return "The device is not ready.";
    case kMciDeviceTypeRequired: return "The specified device cannot be found on this system.";
    case kMciDeviceLocked: return "The device is in use by another program.";
    case kMciDuplicateAlias: return "The specified alias is already being used in this application. Use a unique alias.";
    default: return "Unknown MCI error " + std::to_string(code) + ".";
    }
}

LinuxMci::LinuxMci(std::string infoPath) : infoPath_(std::move(infoPath)) {}

LinuxMci::~LinuxMci() {
    for (auto& [alias, device] : open_) ::close(device.fd);
}

unsigned LinuxMci::fail(unsigned code, std::string detail) {
    lastCode_ = code;
    lastDetail_ = std::move(detail);
    return code;
}

std::string LinuxMci::errorString(unsigned code) const {
    std::string text = mciErrorText(code);
    if (code != kMciOk && code == lastCode_ && !lastDetail_.empty()) text += "\n" + lastDetail_;
    return text;
}

std::string LinuxMci::devicePath(const std::string& alias) const {
    const auto it = open_.find(alias);
    return it == open_.end() ? std::string() : it->second.path;
}

void LinuxMci::closeAlias(const std::string& alias) {
    const auto it = open_.find(alias);
    if (it == open_.end()) return;
    ::close(it->second.fd);
    open_.erase(it);
}

unsigned LinuxMci::openDevice(const std::string& device, const std::string& alias) {
    if (open_.count(alias)) return fail(kMciDuplicateAlias, "");
    std::string path = device;
    if (same(device, "cdaudio")) {
        const auto drives = listCdDrives(infoPath_);
        if (drives.empty()) return fail(kMciDeviceTypeRequired, "No CD drive was found on this computer.");
        path = drives.front();
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(error == ENOENT ? kMciInvalidDeviceName : kMciCannotLoadDriver,
                    path + ": " + systemReason(error));
    }
    // Only a CD drive answers this; other devices must never get CD commands.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode) ||
        ::ioctl(fd, CDROM_GET_CAPABILITY, 0) < 0) {
        ::close(fd);
        return fail(kMciInvalidDeviceName, path + " is not a CD drive.");
    }
    open_[alias] = {fd, path};
    lastCode_ = kMciOk;
    return kMciOk;
}

unsigned LinuxMci::sendString(std::string_view command) {
    std::vector<std::string> w = words(command);
    dropFlags(w);
    if (w.empty()) return fail(kMciMissingCommandString, "");
    const std::string& verb = w[0];

    if (same(verb, "open")) {
        // open <device> [type cdaudio] alias <name>
        if (w.size() < 2) return fail(kMciMissingParameter, "");
        std::string device = w[1], type, alias;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (same(w[i], "type") && i + 1 < w.size()) type = w[++i];
            else if (same(w[i], "alias") && i + 1 < w.size()) alias = w[++i];
            else return fail(kMciUnrecognizedKeyword, "");
        }
        if (!type.empty() && !same(type, "cdaudio"))
            return fail(kMciDeviceTypeRequired, "");
        if (type.empty() && !same(device, "cdaudio")) return fail(kMciDeviceTypeRequired, "");
        return openDevice(device, alias.empty() ? device : alias);
    }

    if (same(verb, "close")) {
        if (w.size() != 2) return fail(kMciMissingParameter, "");
        if (same(w[1], "all")) {
            for (auto& [alias, device] : open_) ::close(device.fd);
            open_.clear();
            return lastCode_ = kMciOk;
        }
        if (!open_.count(w[1])) return fail(kMciInvalidDeviceName, "");
        closeAlias(w[1]);
        return lastCode_ = kMciOk;
    }

    if (w.size() < 2) return fail(kMciMissingParameter, "");
    const auto it = open_.find(w[1]);
    if (it == open_.end()) {
        if (same(verb, "stop") || same(verb, "set")) return fail(kMciInvalidDeviceName, "");
        return fail(kMciUnrecognizedCommand, "");
    }
    const int fd = it->second.fd;
    const std::string& path = it->second.path;

    auto call = [&](unsigned long request, const char* what) -> unsigned {
        if (::ioctl(fd, request, 0) == 0) return lastCode_ = kMciOk;
        const int error = errno;
        const unsigned code = error == ENOMEDIUM ? kMciDeviceNotReady
                              : error == EBUSY   ? kMciDeviceLocked
                                                 : kMciHardware;
        return fail(code, std::string(what) + " " + path + ": " + systemReason(error));
    };

    if (same(verb, "stop")) {
        if (w.size() != 2) return fail(kMciUnrecognizedKeyword, "");
        return call(CDROMSTOP, "Stopping");
    }
    if (same(verb, "set")) {
        if (w.size() == 4 && same(w[2], "door") && same(w[3], "open")) {
            // A tray locked by another program's open file is unlocked first;
            // the kernel refuses while a file system on the disc is mounted.
            ::ioctl(fd, CDROM_LOCKDOOR, 0);
            return call(CDROMEJECT, "Opening the door of");
        }
        if (w.size() == 4 && same(w[2], "door") && same(w[3], "closed"))
            return call(CDROMCLOSETRAY, "Closing the door of");
        if (w.size() == 5 && same(w[2], "time") && same(w[3], "format")) {
            if (same(w[4], "tmsf") || same(w[4], "msf") || same(w[4], "milliseconds"))
                return lastCode_ = kMciOk;
            return fail(kMciUnrecognizedKeyword, "");
        }
        return fail(kMciUnrecognizedKeyword, "");
    }
    return fail(kMciUnrecognizedCommand, "");
}
