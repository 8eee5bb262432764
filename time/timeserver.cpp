#include "timeserver.h"

#include "socketerror.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Element 0: QTcpServer accepts (in a loop, until none is pending) and hands
// each descriptor over before the next one, so a reply leaves in the same
// event-loop turn as its accept, with no socket object made per connection.
class TimeServer::Listener : public QTcpServer {
public:
    explicit Listener(TimeServer& server) : server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { server_.sckServer_ConnectionRequest(descriptor); }

private:
    TimeServer& server_;
};

// Elements 1 .. 100: a descriptor and the notifier that tells when the peer
// has closed; made once and reused.
struct TimeServer::Element {
    int fd = -1;
    QSocketNotifier notifier{QSocketNotifier::Read};
};

namespace {
constexpr int kResumeAfterMs = 100;
}

TimeServer::TimeServer(const Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent),
      clock_(clock),
      zone_(zone),
      listener_(std::make_unique<Listener>(*this)),
      elements_(std::make_unique<Element[]>(ServerSlots::kCount + 1)) {
    listener_->setProxy(QNetworkProxy::NoProxy);
    // Out of descriptors or memory: QTcpServer pauses; keep listening once
    // the pressure may have passed.
    connect(listener_.get(), &QTcpServer::acceptError, this, [this] {
        QTimer::singleShot(kResumeAfterMs, listener_.get(), [this] { listener_->resumeAccepting(); });
    });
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
    listener_->close();
    if (listener_->listen(address, port)) {
        failure_.clear();
        emit listeningChanged(true);
        return true;
    }
    const SocketErrorReport report = winsockError(listener_->serverError(), listener_->errorString());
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
    const bool was = listener_->isListening();
    listener_->close();
    failure_.clear();
    if (was) emit listeningChanged(false);
}

bool TimeServer::isListening() const { return listener_->isListening(); }

quint16 TimeServer::listeningPort() const { return listener_->serverPort(); }

timeproto::TimeReply TimeServer::currentReply() {
    // Within one second of the clock every request gets the same answer;
    // the zone query is the costly part, so it runs once per second.
    const LocalDateTime now = clock_.now();
    if (now == cachedAt_) return cachedReply_;
    cachedReply_ = timeproto::serverReply(now, zone_.query());
    cachedAt_ = now;
    return cachedReply_;
}

void TimeServer::sckServer_ConnectionRequest(qintptr descriptor) {
    const int fd = static_cast<int>(descriptor);
    const int element = slots_.take();
    if (element == 0) {
        // All busy: refuse at once rather than leave the requester hanging.
        ::close(fd);
        emit requestAnswered(0);
        return;
    }
    int nonBlocking = 1;
    ::ioctl(fd, FIONBIO, &nonBlocking);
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
