#include "timeserver.h"

#include "socketerror.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

// Element 0: QTcpServer binds and listens (and words its failures); the
// accepting is done here, a bounded batch per event-loop turn, so the peer
// closes of earlier connections are seen between batches even while
// requests keep coming, and each reply leaves in the turn of its accept with
// no socket object made per connection.
class TimeServer::Listener {
public:
    QTcpServer server;
    QSocketNotifier pending{QSocketNotifier::Read};
};

// Elements 1 .. 100: a descriptor and the notifier that tells when the peer
// has closed; made once and reused.
struct TimeServer::Element {
    int fd = -1;
    QSocketNotifier notifier{QSocketNotifier::Read};
};

namespace {
constexpr int kResumeAfterMs = 100;  // after running out of descriptors or memory
constexpr int kAcceptBatch = 32;
}

TimeServer::TimeServer(const Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent),
      clock_(clock),
      zone_(zone),
      listener_(std::make_unique<Listener>()),
      elements_(std::make_unique<Element[]>(ServerSlots::kCount + 1)) {
    listener_->server.setProxy(QNetworkProxy::NoProxy);
    connect(&listener_->pending, &QSocketNotifier::activated, this, &TimeServer::acceptPending);
    for (int element = 1; element <= ServerSlots::kCount; ++element) {
        connect(&elements_[element].notifier, &QSocketNotifier::activated, this,
                [this, element] { readElement(element); });
    }
}

TimeServer::~TimeServer() {
    for (int element = 1; element <= ServerSlots::kCount; ++element) {
        Element& e = elements_[element];
        if (e.fd < 0) continue;
        e.notifier.setEnabled(false);
        ::close(e.fd);
    }
}

bool TimeServer::startServing(quint16 port, const QHostAddress& address) {
    closeListener();
    QTcpServer& server = listener_->server;
    if (server.listen(address, port)) {
        server.pauseAccepting();  // accepted here instead, see Listener
        listener_->pending.setSocket(server.socketDescriptor());
        listener_->pending.setEnabled(true);
        failure_.clear();
        emit listeningChanged(true);
        return true;
    }
    const SocketErrorReport report = winsockError(server.serverError(), server.errorString());
    QString reason = QStringLiteral("Cannot serve time on port %1: %2").arg(port).arg(report.description);
    if (report.number == 10013) {
        reason += QStringLiteral(". Grant the right once with: sudo setcap cap_sys_time,cap_net_bind_service+ep ") +
                  QCoreApplication::applicationFilePath() +
                  QStringLiteral(" (or set ServerPort in Orvane.ini to a port above 1023)");
    }
    failure_ = errorStatus(report.number, reason);
    emit listeningChanged(false);
    return false;
}

void TimeServer::stopServing() {
    const bool was = isListening();
    closeListener();
    failure_.clear();
    if (was) emit listeningChanged(false);
}

void TimeServer::closeListener() {
    // The notifier lets go of the descriptor before it is closed.
    listener_->pending.setEnabled(false);
    listener_->server.close();
}

bool TimeServer::isListening() const { return listener_->server.isListening(); }

quint16 TimeServer::listeningPort() const { return listener_->server.serverPort(); }

void TimeServer::acceptPending() {
    const int listening = static_cast<int>(listener_->server.socketDescriptor());
    for (int i = 0; i < kAcceptBatch; ++i) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            sckServer_ConnectionRequest(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Keep listening: try again once the pressure may have passed.
            listener_->pending.setEnabled(false);
            QTimer::singleShot(kResumeAfterMs, this, [this] {
                if (isListening()) listener_->pending.setEnabled(true);
            });
        }
        return;  // EAGAIN: nothing more is waiting
    }
}

timeproto::TimeReply TimeServer::currentReply() {
    // Requests within the same clock second get the same answer: the zone
    // query is the costly part (tens of microseconds), so it runs at most
    // once per second. The steady clock makes sure a local second that comes
    // round again (an hour later, after daylight time ends) is asked afresh.
    const LocalDateTime now = clock_.now();
    const auto when = std::chrono::steady_clock::now();
    if (now == cachedAt_ && when - cachedWhen_ < std::chrono::seconds(1)) return cachedReply_;
    cachedReply_ = timeproto::serverReply(now, zone_.query());
    cachedAt_ = now;
    cachedWhen_ = when;
    return cachedReply_;
}

void TimeServer::sckServer_ConnectionRequest(int fd) {
    const int element = slots_.take();
    if (element == 0) {
        // All busy: refuse at once rather than leave the requester hanging.
        ::close(fd);
        emit requestAnswered(0);
        return;
    }
    const timeproto::TimeReply reply = currentReply();
    // A failed send is ignored: the requester simply gets no answer.
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);

    Element& e = elements_[element];
    e.fd = fd;
    e.notifier.setSocket(fd);
    e.notifier.setEnabled(true);
    emit requestAnswered(element);
}

void TimeServer::readElement(int element) {
    Element& e = elements_[element];
    char discard[512];
    // Whatever the peer sends is not part of the protocol; drain a little
    // per turn so a chatty peer cannot hold the loop.
    for (int round = 0; round < 8; ++round) {
        const ssize_t n = ::recv(e.fd, discard, sizeof discard, 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        sckServer_Close(element);  // orderly close (0) or a reset
        return;
    }
}

void TimeServer::sckServer_Close(int element) {
    Element& e = elements_[element];
    e.notifier.setEnabled(false);
    ::close(e.fd);
    e.fd = -1;
    slots_.release(element);
    emit elementClosed(element);
}
