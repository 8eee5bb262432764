#include "serial.h"

#include "uucplock.h"

#include <QSerialPort>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Time a write may take to leave the buffer: a few commands at 9600 bit/s
// need milliseconds; a line that takes seconds is stuck.
constexpr int kWriteTimeoutMs = 3000;

Status failure(const QSerialPort& port, const std::string& what) {
    const int code = port.error() == QSerialPort::PermissionError       ? EBUSY
                     : port.error() == QSerialPort::DeviceNotFoundError ? ENOENT
                                                                        : EIO;
    return Status::failure(code, what + ": " + port.errorString().toStdString());
}

// Where serial programs keep their UUCP locks: the one folder of the
// file-system standard (Debian links /var/lock to /run/lock), and
// /run/lock itself where no link was made.
constexpr const char* kLockFolders[] = {"/var/lock", "/run/lock"};

bool isLive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Refuses a line whose UUCP lock a live process holds, and clears a stale
// one (its holder is gone, or it names none) so that the serial port can
// take the line. The Qt serial port writes and removes its own lock, in a
// form other programs read; its own test of an older lock does not read
// the forms minicom and cu write, and would replace a live one of theirs.
Status honourLocks(const std::string& device) {
    struct stat seen[std::size(kLockFolders)] = {};
    for (std::size_t i = 0; i < std::size(kLockFolders); ++i) {
        if (::stat(kLockFolders[i], &seen[i]) != 0) continue;
        bool again = false;
        for (std::size_t j = 0; j < i; ++j) again = again || (seen[j].st_dev == seen[i].st_dev && seen[j].st_ino == seen[i].st_ino);
        if (again) continue;
        const std::string lock = std::string(kLockFolders[i]) + "/" + uucplock::fileName(device);
        std::ifstream file(lock, std::ios::binary);
        if (!file) continue;
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const long pid = uucplock::holder(content);
        if (pid != 0 && isLive(pid))
            return Status::failure(EBUSY, "cannot open " + device + ": process " + std::to_string(pid) +
                                              " holds it (" + lock + ")");
        ::unlink(lock.c_str());
    }
    return {};
}

}  // namespace

struct QtSerialLine::Port {
    QSerialPort serial;
};

QtSerialLine::QtSerialLine() : port_(new Port) {}

QtSerialLine::~QtSerialLine() {
    close();
    delete port_;
}

Status QtSerialLine::open(const std::string& device) {
    QSerialPort& serial = port_->serial;
    if (serial.isOpen()) serial.close();
    if (Status free = honourLocks(device); !free.ok()) return free;
    serial.setPortName(QString::fromStdString(device));
    if (!serial.open(QIODevice::WriteOnly)) return failure(serial, "cannot open " + device);
    const bool set = serial.setBaudRate(QSerialPort::Baud9600) && serial.setDataBits(QSerialPort::Data8) &&
                     serial.setParity(QSerialPort::NoParity) && serial.setStopBits(QSerialPort::OneStop) &&
                     serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        const Status status = failure(serial, "cannot set up " + device);
        serial.close();
        return status;
    }
    return {};
}

bool QtSerialLine::isOpen() const { return port_->serial.isOpen(); }

void QtSerialLine::close() {
    if (port_->serial.isOpen()) port_->serial.close();
}

Status QtSerialLine::write(std::string_view bytes) {
    QSerialPort& serial = port_->serial;
    if (!serial.isOpen()) return Status::failure(EBADF, "the serial line is not open");
    if (serial.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return failure(serial, "cannot write to " + serial.portName().toStdString());
    while (serial.bytesToWrite() > 0)
        if (!serial.waitForBytesWritten(kWriteTimeoutMs))
            return failure(serial, "cannot write to " + serial.portName().toStdString());
    return {};
}
