#include "ntprequest.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <ctime>

NtpRequest::NtpRequest(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &NtpRequest::sendNext);
}

NtpRequest::~NtpRequest() { close(); }

void NtpRequest::start(const QString& host, quint16 port) {
    close();
    running_ = true;
    port_ = port;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        // Asynchronously all the same: callers expect nothing before start() returns.
        QTimer::singleShot(0, this, [this, literal, attempt = attempt_] {
            if (attempt == attempt_) lookedUp(literal, {});
        });
        return;
    }
    lookupId_ = QHostInfo::lookupHost(host, this, [this](const QHostInfo& info) {
        if (info.lookupId() != lookupId_) return;
        lookupId_ = -1;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            lookedUp({}, winsockError(QAbstractSocket::HostNotFoundError, info.errorString()));
            return;
        }
        // IPv4 first: it is what time servers answer most reliably.
        QHostAddress chosen = info.addresses().first();
        for (const QHostAddress& a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) { chosen = a; break; }
        lookedUp(chosen, {});
    });
}

void NtpRequest::lookedUp(const QHostAddress& address, const SocketErrorReport& error) {
    if (!running_) return;
    if (address.isNull()) {
        end();
        emit failed(error);
        return;
    }
    address_ = address;
    socket_ = new QUdpSocket(this);
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QUdpSocket::readyRead, this, &NtpRequest::onReadyRead);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &NtpRequest::onError);
    socket_->connectToHost(address_, port_);
    if (!socket_->waitForConnected(0) && socket_->state() != QAbstractSocket::ConnectedState) {
        onError();
        return;
    }
    const int on = 1;
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    exchange_ = std::make_unique<ntp::Exchange>(seal(), options_.samples);
    sendNext();
}

void NtpRequest::sendNext() {
    if (!running_ || !exchange_) return;
    if (!exchange_->wantsRequest()) {
        // The last wait is over: what came back is the result.
        const ntp::ExchangeResult result = exchange_->finish();
        end();
        emit finished(result);
        return;
    }
    const std::vector<std::uint8_t> datagram = exchange_->request(clock_.nowUnixNanos());
    socket_->write(reinterpret_cast<const char*>(datagram.data()), static_cast<qint64>(datagram.size()));
    next_.start(exchange_->wantsRequest() ? options_.spacingMs : options_.lastWaitMs);
}

void NtpRequest::onReadyRead() {
    // Read past Qt: it takes an ICMP "port unreachable" for nothing at all,
    // and only the kernel knows when a datagram really arrived (the event
    // loop may be busy when it does).
    const int fd = socket_ ? static_cast<int>(socket_->socketDescriptor()) : -1;
    while (running_ && exchange_ && fd >= 0) {
        std::uint8_t buffer[1024];
        sockaddr_storage from{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == ECONNREFUSED) {
                end();
                emit failed(winsockError(QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused")));
            }
            return;  // EAGAIN: all read
        }
        std::int64_t t4 = clock_.nowUnixNanos();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec arrived{};
            std::memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
            timespec real{};
            clock_gettime(CLOCK_REALTIME, &real);
            const std::int64_t age = (static_cast<std::int64_t>(real.tv_sec) - arrived.tv_sec) * ntp::kNanosPerSecond +
                                     (real.tv_nsec - arrived.tv_nsec);
            if (age > 0) t4 -= age;
        }
        QHostAddress sender(reinterpret_cast<const sockaddr*>(&from));
        if (sender.protocol() == QAbstractSocket::IPv6Protocol && address_.protocol() == QAbstractSocket::IPv4Protocol)
            sender = QHostAddress(sender.toIPv4Address());
        const quint16 senderPort = ntohs(from.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(from).sin6_port
                                                                   : reinterpret_cast<const sockaddr_in&>(from).sin_port);
        if (sender != address_ || senderPort != port_) continue;
        exchange_->receive({buffer, static_cast<std::size_t>(n)}, t4);
        if (exchange_->ended() || exchange_->settled()) {
            const ntp::ExchangeResult result = exchange_->finish();
            end();
            emit finished(result);
            return;
        }
    }
}

void NtpRequest::onError() {
    if (!running_ || !socket_) return;
    const QAbstractSocket::SocketError error = socket_->error();
    // An ICMP error for one datagram ends the exchange: the host does not serve NTP there.
    if (error == QAbstractSocket::DatagramTooLargeError) return;
    const SocketErrorReport report = winsockError(error, socket_->errorString());
    end();
    emit failed(report);
}

void NtpRequest::end() {
    running_ = false;
    ++attempt_;
    next_.stop();
    exchange_.reset();
    if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

void NtpRequest::close() { end(); }

namespace ntptext {

QString measurement(const ntp::ExchangeResult& result, const ntp::Seal& seal) {
    QString label = QString::fromStdString(seal.label());
    if (!label.isEmpty()) label += QStringLiteral(", ");
    return QStringLiteral("(%1offset %2, delay %3)")
        .arg(label, QString::fromStdString(ntp::formatOffset(result.best.offsetNanos)),
             QString::fromStdString(ntp::formatDelay(result.best.delayNanos)));
}

QString refusedHost(const QString& host, const QString& code) {
    return QStringLiteral("%1 refuses this client (Kiss-o'-Death %2); Orvane no longer asks it").arg(host, code);
}

QString problem(const ntp::ExchangeResult& result, const QString& host, quint16 port) {
    using Kind = ntp::ExchangeResult::Kind;
    const QString code = QString::fromStdString(result.kissCode);
    switch (result.kind) {
    case Kind::Kissed:
        if (result.kiss == ntp::Kiss::Rate)
            return QStringLiteral("%1 asks to be asked less often (Kiss-o'-Death RATE); Orvane waits longer").arg(host);
        if (result.kiss == ntp::Kiss::Deny || result.kiss == ntp::Kiss::Rstr) return refusedHost(host, code);
        return QStringLiteral("%1 sent no time (Kiss-o'-Death %2)").arg(host, code);
    case Kind::Unsynchronised:
        return QStringLiteral("%1 is not synchronised itself (leap indicator %2, stratum %3); the clock was not set")
            .arg(host)
            .arg(result.reply.leap)
            .arg(result.reply.stratum);
    case Kind::Refused:
        return QStringLiteral("%1 from %2").arg(QString::fromStdString(result.refusal), host);
    case Kind::NoReply:
    case Kind::Synchronised:
        break;
    }
    return QStringLiteral("No NTP reply from %1 (UDP port %2)").arg(host).arg(port);
}

}  // namespace ntptext
