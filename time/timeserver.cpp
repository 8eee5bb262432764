#include "timeserver.h"

#include "socketerror.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QNetworkProxy>
#include <QTcpServer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <shared_mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Element 0: QTcpServer binds and listens (and words its failures); the
// senders accept from it, no socket object made per connection.
class TimeServer::Listener {
public:
    QTcpServer server;
};

namespace {
// Two senders answer about twice what a single-threaded server does on
// loopback, with a shorter tail of waits than more threads (which then
// compete with the requesters for the cores) and little cost to a desktop.
constexpr int kSenders = 2;
// Small, so that all senders' batches together (accepted, answered, their
// closes not yet seen) stay far below the 100 elements.
constexpr int kAcceptBatch = 8;
static_assert(kSenders * kAcceptBatch < ServerSlots::kCount / 2);
}  // namespace

// A sender thread (epoll): accepts requests from element 0 in bounded
// batches, takes each its element, sends it its reply at once, waits until
// the peer closes and closes it too, and gives the element back. Between
// batches it sees the peer closes of earlier connections, so requests that
// keep coming never find every element held by a closed connection.
class TimeServer::Sender {
public:
    explicit Sender(TimeServer& server) : server_(server) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll_ < 0 || wake_ < 0 || !watch(wake_, kWake, EPOLLIN)) {
            error_ = errno;
            return;
        }
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            error_ = e.code().value();
        }
    }
    ~Sender() {
        if (thread_.joinable()) {
            stopping_ = true;
            const std::uint64_t one = 1;
            (void)!::write(wake_, &one, sizeof one);
            thread_.join();
        }
        if (wake_ >= 0) ::close(wake_);
        if (epoll_ >= 0) ::close(epoll_);
    }
    // Why the sender could not start (an errno), or 0.
    int error() const { return error_; }

    // Element 0 listens on `fd` (-1: no longer). Called in the server's
    // thread with the listener lock held, so no accept is under way.
    void listenOn(int fd) {
        if (listening_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listening_, nullptr);
        listening_ = fd;
        pausedUntil_ = {};
        // One sender is woken per request, not all of them.
        if (fd >= 0) watch(fd, kListen, EPOLLIN | EPOLLEXCLUSIVE);
    }

private:
    static constexpr std::uint64_t kWake = ~std::uint64_t{0}, kListen = kWake - 1;
    static constexpr auto kResumeAfter = std::chrono::milliseconds(100);  // out of descriptors or memory

    bool watch(int fd, std::uint64_t what, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = what;
        return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
    }

    void run() {
        fdOf_.fill(-1);
        epoll_event events[64];
        while (!stopping_) {
            const int n = ::epoll_wait(epoll_, events, 64, waitMs());
            if (n == 0) resume();
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == kListen) acceptPending();
                else if (events[i].data.u64 != kWake) drain(static_cast<int>(events[i].data.u64));
            }
        }
        for (int fd : fdOf_)
            if (fd >= 0) ::close(fd);
    }

    void acceptPending() {
        const std::shared_lock<std::shared_mutex> hold(server_.listenerLock_);
        if (listening_ < 0 || pausedUntil_ != std::chrono::steady_clock::time_point{}) return;
        for (int i = 0; i < kAcceptBatch; ++i) {
            const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                answer(fd);
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Keep listening: try again once the pressure may have passed.
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listening_, nullptr);
                pausedUntil_ = std::chrono::steady_clock::now() + kResumeAfter;
            }
            return;  // EAGAIN: nothing more is waiting
        }
    }

    // How long to wait for events: until accepting resumes, or for ever.
    int waitMs() {
        const std::shared_lock<std::shared_mutex> hold(server_.listenerLock_);
        if (pausedUntil_ == std::chrono::steady_clock::time_point{}) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pausedUntil_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long>(0, left.count() + 1));
    }

    void resume() {
        const std::shared_lock<std::shared_mutex> hold(server_.listenerLock_);
        if (pausedUntil_ == std::chrono::steady_clock::time_point{}) return;
        pausedUntil_ = {};
        if (listening_ >= 0) watch(listening_, kListen, EPOLLIN | EPOLLEXCLUSIVE);
    }

    void answer(int fd) {
        const int element = server_.sckServer_ConnectionRequest(fd);
        if (element == 0) return;
        fdOf_[static_cast<std::size_t>(element)] = fd;
        if (!watch(fd, static_cast<std::uint64_t>(element), EPOLLIN | EPOLLRDHUP)) close(element);
    }

    void drain(int element) {
        const int fd = fdOf_[static_cast<std::size_t>(element)];
        if (fd < 0) return;
        char discard[512];
        // Whatever the peer sends is not part of the protocol; drain a
        // little per turn so a chatty peer cannot hold the others up.
        for (int round = 0; round < 8; ++round) {
            const ssize_t n = ::recv(fd, discard, sizeof discard, 0);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            close(element);  // orderly close (0) or a reset
            return;
        }
    }

    void close(int element) {
        ::close(fdOf_[static_cast<std::size_t>(element)]);  // leaves the epoll set with it
        fdOf_[static_cast<std::size_t>(element)] = -1;
        server_.sckServer_Close(element);
    }

    TimeServer& server_;
    int epoll_ = -1, wake_ = -1;
    int error_ = 0;
    std::atomic<bool> stopping_{false};
    int listening_ = -1;  // changed only under the server's listener lock, held exclusively
    std::chrono::steady_clock::time_point pausedUntil_{};  // accepting paused until then (same lock)
    std::array<int, ServerSlots::kCount + 1> fdOf_{};  // this sender's open connections
    std::thread thread_;
};


TimeServer::TimeServer(const Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent), clock_(clock), zone_(zone), listener_(std::make_unique<Listener>()) {
    listener_->server.setProxy(QNetworkProxy::NoProxy);
}

TimeServer::~TimeServer() {
    closeListener();
    senders_.clear();  // each closes the connections it still holds
}

int TimeServer::connectionCount() const {
    const std::lock_guard<std::mutex> hold(slotsLock_);
    return slots_.busyCount();
}

bool TimeServer::elementInUse(int element) const {
    const std::lock_guard<std::mutex> hold(slotsLock_);
    return slots_.inUse(element);
}

bool TimeServer::startServing(quint16 port, const QHostAddress& address) {
    closeListener();
    // The senders start with the first serving (most desktops never serve).
    for (int i = static_cast<int>(senders_.size()); i < kSenders; ++i)
        senders_.push_back(std::make_unique<Sender>(*this));
    QTcpServer& server = listener_->server;
    const auto broken = std::find_if(senders_.begin(), senders_.end(), [](const auto& s) { return s->error() != 0; });
    if (broken != senders_.end()) {
        const int code = (*broken)->error();
        senders_.clear();
        failure_ = errorStatus(code, QStringLiteral("Cannot serve time on port %1: %2").arg(port).arg(
                                         QString::fromLocal8Bit(std::strerror(code))));
        emit listeningChanged(false);
        return false;
    }
    if (server.listen(address, port)) {
        server.pauseAccepting();  // the senders accept instead
        {
            const std::unique_lock<std::shared_mutex> hold(listenerLock_);
            for (auto& sender : senders_) sender->listenOn(static_cast<int>(server.socketDescriptor()));
        }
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
    {
        // No sender is accepting while they let go of the descriptor.
        const std::unique_lock<std::shared_mutex> hold(listenerLock_);
        for (auto& sender : senders_) sender->listenOn(-1);
    }
    listener_->server.close();
}

bool TimeServer::isListening() const { return listener_->server.isListening(); }

quint16 TimeServer::listeningPort() const { return listener_->server.serverPort(); }

timeproto::TimeReply TimeServer::currentReply() {
    // Requests within the same clock second get the same answer: the zone
    // query is the costly part (tens of microseconds), so it runs at most
    // once per second. The steady clock makes sure a local second that comes
    // round again (an hour later, after daylight time ends) is asked afresh.
    const std::lock_guard<std::mutex> hold(replyLock_);
    const LocalDateTime now = clock_.now();
    const auto when = std::chrono::steady_clock::now();
    if (now == cachedAt_ && when - cachedWhen_ < std::chrono::seconds(1)) return cachedReply_;
    cachedReply_ = timeproto::serverReply(now, zone_.query());
    cachedAt_ = now;
    cachedWhen_ = when;
    return cachedReply_;
}

int TimeServer::sckServer_ConnectionRequest(int fd) {
    int element = 0;
    {
        const std::lock_guard<std::mutex> hold(slotsLock_);
        element = slots_.take();
    }
    tell(&TimeServer::requestAnswered, element);
    if (element == 0) {
        // All busy: refuse at once rather than leave the requester hanging.
        ::close(fd);
        return 0;
    }
    const timeproto::TimeReply reply = currentReply();
    // A failed send is ignored: the requester simply gets no answer.
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    return element;
}

void TimeServer::sckServer_Close(int element) {
    {
        const std::lock_guard<std::mutex> hold(slotsLock_);
        slots_.release(element);
    }
    tell(&TimeServer::elementClosed, element);
}

void TimeServer::tell(void (TimeServer::*signal)(int), int element) {
    // Emitted in the server's own thread, and only when someone listens.
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        QMetaObject::invokeMethod(this, [this, signal, element] { emit(this->*signal)(element); }, Qt::QueuedConnection);
}
