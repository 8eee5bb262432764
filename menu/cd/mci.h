// MCI command strings for the CD drive, as the launcher sends them.
//
// MciDevice::sendString() runs one command string and returns 0 or an MCI
// error code (the numbers winmm uses); errorString() is the text for a code.
// The launcher sends only these (blanks between words may repeat, "wait" and
// "shareable" may appear on any of them):
//   open <device> type cdaudio alias cd     open the drive <device> (/dev/sr0)
//   open cdaudio alias cd                   open the first CD drive
//   set cd door open | set cd door closed   eject / close the tray
//   set cd time format tmsf                 accepted; the launcher plays nothing
//   stop cd | close cd | close all
#pragma once

#include <string>
#include <string_view>

// MCI error codes (MCIERR_BASE 256 + n, as in winmm).
enum MciError : unsigned {
    kMciOk = 0,
    kMciInvalidDeviceId = 257,
    kMciUnrecognizedKeyword = 259,
    kMciUnrecognizedCommand = 261,
    kMciHardware = 262,
    kMciInvalidDeviceName = 263,
    kMciDeviceOpen = 265,
    kMciCannotLoadDriver = 266,
    kMciMissingCommandString = 267,
    kMciMissingParameter = 273,
    kMciUnsupportedFunction = 274,
    kMciDeviceNotReady = 276,
    kMciDeviceTypeRequired = 287,
    kMciDeviceLocked = 288,
    kMciDuplicateAlias = 289,
};

class MciDevice {
public:
    virtual ~MciDevice() = default;
    virtual unsigned sendString(std::string_view command) = 0;
    virtual std::string errorString(unsigned code) const = 0;
};
