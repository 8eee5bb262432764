#include "ntprequest.h"

#include "trust.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// The largest datagram UDP carries: every reply fits, whatever cookies an NTS
// server packs in, and MSG_TRUNC still tells a longer one apart.
constexpr std::size_t kMaxDatagram = 65536;

}  // namespace

NtpRequest::NtpRequest(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &NtpRequest::sendNext);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &NtpRequest::deadlinePassed);
}

NtpRequest::~NtpRequest() { close(); }

QString NtpRequest::serverEndpoint() const {
    const QString address = address_.protocol() == QAbstractSocket::IPv6Protocol
                                ? QLatin1Char('[') + address_.toString() + QLatin1Char(']')
                                : address_.toString();
    return address + QLatin1Char(':') + QString::number(port_);
}

void NtpRequest::start(const QString& host, quint16 port) {
    close();
    running_ = true;
    host_ = host;
    port_ = port;
    truncated_ = 0;
    lastError_ = {};
    deadline_.start(trust::kNtpDeadlineMs);
    QHostAddress literal;
    if (literal.setAddress(host)) {
        // Asynchronously all the same: callers expect nothing before start() returns.
        QTimer::singleShot(0, this, [this, literal, attempt = attempt_] {
            if (attempt == attempt_) lookedUp({literal}, {});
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
        lookedUp(info.addresses(), {});
    });
}

void NtpRequest::lookedUp(const QList<QHostAddress>& addresses, const SocketErrorReport& error) {
    if (!running_) return;
    if (addresses.isEmpty()) {
        end();
        emit failed(error);
        return;
    }
    addresses_ = addresses;
    if (openNext()) sendNext();
}

bool NtpRequest::openNext() {
    closeSocket();
    while (!addresses_.isEmpty()) {
        address_ = addresses_.takeFirst();
        heard_ = false;
        sockaddr_storage to{};
        socklen_t size = 0;
        if (address_.protocol() == QAbstractSocket::IPv6Protocol) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(to);
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port_);
            const Q_IPV6ADDR raw = address_.toIPv6Address();
            std::memcpy(&v6.sin6_addr, &raw, sizeof raw);
            v6.sin6_scope_id = address_.scopeId().toUInt();
            size = sizeof v6;
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(to);
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port_);
            v4.sin_addr.s_addr = htonl(address_.toIPv4Address());
            size = sizeof v4;
        }
        fd_ = ::socket(to.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), size) == 0) {
            const int on = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            // Our own notifier on our own socket: every wake-up reads all
            // that waits, and nothing of Qt's keeps or drops readiness.
            readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
            connect(readable_, &QSocketNotifier::activated, this, &NtpRequest::onReadable);
            exchange_ = std::make_unique<ntp::Exchange>(seal(), options_.samples);
            return true;
        }
        lastError_ = winsockError(errno == ENETUNREACH || errno == EHOSTUNREACH ? QAbstractSocket::NetworkError
                                                                                 : QAbstractSocket::UnknownSocketError,
                                  QString::fromLocal8Bit(std::strerror(errno)));
        closeSocket();
    }
    const SocketErrorReport error = lastError_;
    end();
    emit failed(error);
    return false;
}

void NtpRequest::sendNext() {
    if (!running_ || !exchange_) return;
    // An address that has not answered the first request by now is not
    // serving: the name's next address gets the rest of the deadline.
    if (!heard_ && exchange_->sent() > 0 && !addresses_.isEmpty()) {
        if (openNext()) sendNext();
        return;
    }
    if (!exchange_->wantsRequest()) {
        // The last wait is over: what came back is the result.
        const ntp::ExchangeResult result = exchange_->finish();
        end();
        emit finished(result);
        return;
    }
    const std::vector<std::uint8_t> datagram = exchange_->request(clock_.nowUnixNanos());
    if (datagram.empty()) {
        // The seal ran dry: what is on its way still counts.
        if (exchange_->settled()) {
            const ntp::ExchangeResult result = exchange_->finish();
            end();
            emit finished(result);
            return;
        }
        next_.start(options_.lastWaitMs);
        return;
    }
    if (::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0 && errno == ECONNREFUSED) {
        refused();
        return;
    }
    next_.start(exchange_->wantsRequest() ? options_.spacingMs : options_.lastWaitMs);
}

void NtpRequest::refused() {
    lastError_ = winsockError(QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused"));
    if (!addresses_.isEmpty()) {
        if (openNext()) sendNext();
        return;
    }
    // Samples taken before the refusal still count.
    if (exchange_ && exchange_->finish().kind == ntp::ExchangeResult::Kind::Synchronised) {
        const ntp::ExchangeResult result = exchange_->finish();
        end();
        emit finished(result);
        return;
    }
    const SocketErrorReport error = lastError_;
    end();
    emit failed(error);
}

void NtpRequest::onReadable() {
    // Read past Qt: only the kernel knows when a datagram really arrived
    // (the event loop may be busy when it does), and every datagram that
    // waits is read now, until the socket has no more.
    if (buffer_.size() != kMaxDatagram) buffer_.resize(kMaxDatagram);
    while (running_ && exchange_ && fd_ >= 0) {
        sockaddr_storage from{};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec io{buffer_.data(), buffer_.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ECONNREFUSED) refused();
            return;  // EAGAIN: all read
        }
        if ((message.msg_flags & MSG_TRUNC) || static_cast<std::size_t>(n) > buffer_.size()) {
            ++truncated_;  // longer than any datagram: not a reply
            continue;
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
        if (!sender.isEqual(address_, QHostAddress::TolerantConversion) || senderPort != port_) continue;
        heard_ = true;
        exchange_->receive({buffer_.data(), static_cast<std::size_t>(n)}, t4);
        if (exchange_->ended() || exchange_->settled()) {
            const ntp::ExchangeResult result = exchange_->finish();
            end();
            emit finished(result);
            return;
        }
    }
}

void NtpRequest::deadlinePassed() {
    if (!running_) return;
    if (exchange_ && exchange_->finish().kind != ntp::ExchangeResult::Kind::NoReply) {
        const ntp::ExchangeResult result = exchange_->finish();
        end();
        emit finished(result);
        return;
    }
    SocketErrorReport report;
    report.status = QString::fromStdString(trust::noAnswerText(host_.toStdString(), trust::kNtpDeadlineMs));
    end();
    emit failed(report);
}

void NtpRequest::closeSocket() {
    if (readable_) {
        readable_->setEnabled(false);
        readable_->disconnect(this);
        readable_->deleteLater();
        readable_ = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    exchange_.reset();
}

void NtpRequest::end() {
    running_ = false;
    ++attempt_;
    next_.stop();
    deadline_.stop();
    addresses_.clear();
    if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    closeSocket();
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
