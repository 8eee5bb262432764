#include "timerequest.h"

#include <QNetworkProxy>
#include <QTcpSocket>

TimeRequest::TimeRequest(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
    // A time server is reached directly; a desktop proxy setting must not
    // turn the request into something else.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::readyRead, this, &TimeRequest::onReadyRead);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &TimeRequest::onError);
}

TimeRequest::~TimeRequest() = default;

void TimeRequest::start(const QString& host, quint16 port) {
    socket_->abort();
    socket_->connectToHost(host, port);
}

void TimeRequest::close() { socket_->abort(); }

int TimeRequest::state() const { return static_cast<int>(socket_->state()); }

void TimeRequest::onReadyRead() {
    if (socket_->bytesAvailable() < static_cast<qint64>(sizeof(timeproto::TimeReply))) return;
    timeproto::TimeReply reply{};
    socket_->read(reinterpret_cast<char*>(reply.data()), reply.size());
    socket_->abort();
    emit replied(reply);
}

void TimeRequest::onError(QAbstractSocket::SocketError error) {
    SocketErrorReport report = winsockError(error, socket_->errorString());
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Bytes can still be buffered when the close is noticed.
        if (socket_->bytesAvailable() >= static_cast<qint64>(sizeof(timeproto::TimeReply))) {
            onReadyRead();
            return;
        }
        report.description += QStringLiteral(" after %1 of the 4 bytes of a time reply")
                                  .arg(socket_->bytesAvailable());
    }
    emit failed(report);
}
