#include "modem.h"

#include "dialnumber.h"

#include "cp1252.h"

#include <cerrno>

namespace modem {

std::string DialCommand(std::string_view number) { return "ATDT" + std::string(number) + "\r"; }

std::string HangUpCommand() { return "ATH\r"; }

std::string DialTitle(std::string_view titleWord, std::string_view number) {
    return std::string(titleWord) + std::string(26, ' ') + "Dialing  " + std::string(number);
}

std::string DeviceOf(int port, const SettingsFile& settings) {
    const std::string key = "Device" + std::to_string(port);
    std::string device = settings.ReadSetting("commport info", key);
    if (device.empty()) device = "/dev/ttyS" + std::to_string(port - 1);
    return device;
}

}  // namespace modem

void Modem::setPortNumber(int port) {
    if (port < 1 || port == port_) return;
    close();
    port_ = port;
}

void Modem::close() {
    if (line_ && line_->isOpen()) line_->close();
}

Status Modem::Dial(std::string_view number) {
    if (Status dialable = CheckDialable(number); !dialable.ok()) return dialable;
    if (!line_) return Status::failure(ENODEV, "no serial line");
    const std::optional<std::string> bytes = cp1252::fromUtf8(modem::DialCommand(number));
    if (!bytes) return Status::failure(EINVAL, "the number has characters a modem cannot take");
    if (!line_->isOpen()) {
        Status opened = line_->open(modem::DeviceOf(port_, settings_));
        if (!opened.ok()) return opened;
    }
    Status written = line_->write(*bytes);
    // A line that cannot take the command is no use open: let another
    // program have it.
    if (!written.ok()) line_->close();
    return written;
}

Status Modem::HangUp() {
    if (!line_ || !line_->isOpen()) return Status::failure(EBADF, "the serial line is not open");
    Status written = line_->write(modem::HangUpCommand());
    line_->close();
    return written;
}
