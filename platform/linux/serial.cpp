#include "serial.h"

#include <QSerialPort>
#include <cerrno>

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
