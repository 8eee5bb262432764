#include "timerequest.h"

#include "trust.h"

#include <QNetworkProxy>
#include <QTcpSocket>

TimeRequest::TimeRequest(QObject* parent)
    : QObject(parent), socket_(new QTcpSocket(this)), deadlineMs_(trust::kTimeDeadlineMs) {
    // A time server is reached directly; a desktop proxy setting must not
    // turn the request into something else.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::readyRead, this, &TimeRequest::onReadyRead);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &TimeRequest::onError);
    connect(socket_, &QAbstractSocket::connected, this, [this] { connected_.start(); });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        fail(QString::fromStdString(trust::noAnswerText(host_.toStdString(), deadlineMs_)));
    });
}

TimeRequest::~TimeRequest() = default;

void TimeRequest::start(const QString& host, quint16 port) {
    socket_->abort();
    deadline_.stop();
    connected_.invalidate();
    host_ = host;
    socket_->connectToHost(host, port);
    if (deadlineMs_ > 0) deadline_.start(deadlineMs_);
}

void TimeRequest::close() {
    deadline_.stop();
    socket_->abort();
}

int TimeRequest::state() const { return static_cast<int>(socket_->state()); }

void TimeRequest::fail(const QString& status) {
    close();
    SocketErrorReport report;
    report.status = status;
    emit failed(report);
}

void TimeRequest::onReadyRead() {
    if (socket_->bytesAvailable() < static_cast<qint64>(sizeof(timeproto::TimeReply))) return;
    timeproto::TimeReply reply{};
    socket_->read(reinterpret_cast<char*>(reply.data()), reply.size());
    const qint64 age = connected_.isValid() ? connected_.elapsed() : 0;
    close();
    if (age > trust::kMaxReplyAgeMs) {
        SocketErrorReport report;
        report.status = QString::fromStdString(trust::staleText(host_.toStdString(), age));
        emit failed(report);
        return;
    }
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
    deadline_.stop();
    emit failed(report);
}
