// The MCI command strings of mci.h on the Linux CD-ROM ioctls.
//
// A device name must be a CD drive (a block device answering
// CDROM_GET_CAPABILITY); anything else is refused with
// kMciInvalidDeviceName, so a settings file can never make the launcher
// send CD commands to another kind of device. The drive is opened
// O_NONBLOCK so an empty drive opens too. errorString() of the most recent
// failure adds the system's reason (e.g. no permission, with the remedy).
#pragma once

#include "mci.h"

#include <map>
#include <string>

class LinuxMci : public MciDevice {
public:
    // `infoPath` lists the CD drives ("open cdaudio" takes the first).
    explicit LinuxMci(std::string infoPath = "/proc/sys/dev/cdrom/info");
    ~LinuxMci() override;
    LinuxMci(const LinuxMci&) = delete;
    LinuxMci& operator=(const LinuxMci&) = delete;

    unsigned sendString(std::string_view command) override;
    std::string errorString(unsigned code) const override;

    // Device path behind an open alias, or empty.
    std::string devicePath(const std::string& alias) const;

private:
    struct Open {
        int fd;
        std::string path;
    };
    unsigned openDevice(const std::string& device, const std::string& alias);
    unsigned fail(unsigned code, std::string detail);
    void closeAlias(const std::string& alias);

    std::string infoPath_;
    std::map<std::string, Open> open_;  // by alias
    unsigned lastCode_ = 0;
    std::string lastDetail_;
};

// Standard texts of the MCI error codes.
std::string mciErrorText(unsigned code);
