// Dialling through the modem: the port object of the main window and the
// two commands the modem receives.
//
// A dial writes "ATDT" + number + CR; once the user has picked up the
// handset, the hang-up writes "ATH" + CR and closes the line. Nothing is
// read: the modem's replies are ignored. The line is open only while one
// number is being dialled.
//
// "Com 1" to "Com 4" are /dev/ttyS0 to /dev/ttyS3 unless "commport info"
// "Device1" to "Device4" name other devices (a USB modem is /dev/ttyACM0).
#pragma once

#include "serial.h"
#include "settings.h"
#include "status.h"

#include <string>
#include <string_view>

namespace modem {

std::string DialCommand(std::string_view number);  // "ATDT" + number + CR
std::string HangUpCommand();                       // "ATH" + CR

// The message box title while a number is dialled: the title word, 26
// blanks, "Dialing", two blanks, the number.
std::string DialTitle(std::string_view titleWord, std::string_view number);

// The device of port `port` (1 to 4, or above as a setting may name it).
std::string DeviceOf(int port, const SettingsFile& settings);

}  // namespace modem

class Modem {
public:
    // `line` may be null: every dial then fails.
    Modem(SerialLine* line, const SettingsFile& settings) : line_(line), settings_(settings) {}

    int portNumber() const { return port_; }
    // A port below 1 is unusable and leaves the number as it was. A change
    // of port closes the line first.
    void setPortNumber(int port);
    bool isOpen() const { return line_ && line_->isOpen(); }
    void close();

    // Opens the line when it is closed and writes the dial command. The
    // number is UTF-8; the modem receives Windows-1252. A number that
    // CheckDialable() refuses (control characters, no digit) or with
    // characters Windows-1252 lacks fails with EINVAL before the line opens.
    Status Dial(std::string_view number);
    // Writes the hang-up command and closes the line.
    Status HangUp();

private:
    SerialLine* line_;
    const SettingsFile& settings_;
    int port_ = 1;
};
