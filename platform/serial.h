// A serial line for the modem: opened on a device, written, closed.
// Nothing is ever read from it.
#pragma once

#include "status.h"

#include <string>
#include <string_view>

class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens `device` at 9600 bit/s, 8 data bits, no parity, 1 stop bit, no
    // flow control. Fails when the device is missing, not a serial line, or
    // held by another program.
    virtual Status open(const std::string& device) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Returns once every byte has reached the device.
    virtual Status write(std::string_view bytes) = 0;
};

// The real line, on QSerialPort. It locks the device (a lock file and an
// exclusive open) while it is open, as other serial programs do, and
// honours their UUCP locks: a line a live process has locked is refused, a
// stale lock is taken over, and a lock not its own is never removed.
class QtSerialLine : public SerialLine {
public:
    QtSerialLine();
    ~QtSerialLine() override;
    QtSerialLine(const QtSerialLine&) = delete;
    QtSerialLine& operator=(const QtSerialLine&) = delete;

    Status open(const std::string& device) override;
    bool isOpen() const override;
    void close() override;
    Status write(std::string_view bytes) override;

private:
    struct Port;
    Port* port_;
};
