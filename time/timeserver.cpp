#include "timeserver.h"

#include "socketerror.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <QMetaMethod>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Element 0: QTcpServer binds and listens (and words its failures); the
// accepting is done here, a bounded batch per event-loop turn, so the peer
// closes of earlier connections are seen between batches even while
// requests keep coming, with no socket object made per connection.
class TimeServer::Listener {
public:
    QTcpServer server;
    QSocketNotifier pending{QSocketNotifier::Read};
};

// A sender thread: sends each connection it is handed its reply at once,
// then waits (epoll) until the peer closes and closes it too, and gives the
// element back. Elements 1 .. 100 spread over the senders by number.
class TimeServer::Sender {
public:
    explicit Sender(TimeServer& server) : server_(server) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kWake;
        if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) != 0) {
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
            {
                const std::lock_guard<std::mutex> hold(lock_);
                stopping_ = true;
            }
            wake();
            thread_.join();
        }
        for (const Job& job : inbox_) ::close(job.fd);
        if (wake_ >= 0) ::close(wake_);
        if (epoll_ >= 0) ::close(epoll_);
    }
    // Why the sender could not start (an errno), or 0.
    int error() const { return error_; }

    void hand(int fd, int element, const timeproto::TimeReply& reply) {
        bool idle = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            idle = inbox_.empty();
            inbox_.push_back({fd, element, reply});
        }
        if (idle) wake();  // a sender already awake takes the whole inbox
    }

private:
    static constexpr std::uint64_t kWake = ~std::uint64_t{0};
    struct Job {
        int fd;
        int element;
        timeproto::TimeReply reply;
    };

    void wake() {
        const std::uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }

    void run() {
        std::array<int, ServerSlots::kCount + 1> fdOf;  // this sender's open connections
        fdOf.fill(-1);
        std::vector<Job> jobs;
        epoll_event events[64];
        for (bool stopping = false; !stopping;) {
            const int n = ::epoll_wait(epoll_, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 != kWake) {
                    drain(static_cast<int>(events[i].data.u64), fdOf);
                    continue;
                }
                std::uint64_t count = 0;
                (void)!::read(wake_, &count, sizeof count);
                {
                    const std::lock_guard<std::mutex> hold(lock_);
                    jobs.swap(inbox_);
                    stopping = stopping_;
                }
                for (const Job& job : jobs) start(job, fdOf);
                jobs.clear();
            }
        }
        for (int fd : fdOf)
            if (fd >= 0) ::close(fd);
    }

    void start(const Job& job, std::array<int, ServerSlots::kCount + 1>& fdOf) {
        // A failed send is ignored: the requester simply gets no answer.
        (void)::send(job.fd, job.reply.data(), job.reply.size(), MSG_NOSIGNAL);
        fdOf[static_cast<std::size_t>(job.element)] = job.fd;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = static_cast<std::uint64_t>(job.element);
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, job.fd, &event) != 0) close(job.element, fdOf);
    }

    void drain(int element, std::array<int, ServerSlots::kCount + 1>& fdOf) {
        const int fd = fdOf[static_cast<std::size_t>(element)];
        if (fd < 0) return;
        char discard[512];
        // Whatever the peer sends is not part of the protocol; drain a
        // little per turn so a chatty peer cannot hold the others up.
        for (int round = 0; round < 8; ++round) {
            const ssize_t n = ::recv(fd, discard, sizeof discard, 0);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            close(element, fdOf);  // orderly close (0) or a reset
            return;
        }
    }

    void close(int element, std::array<int, ServerSlots::kCount + 1>& fdOf) {
        ::close(fdOf[static_cast<std::size_t>(element)]);  // leaves the epoll set with it
        fdOf[static_cast<std::size_t>(element)] = -1;
        server_.sckServer_Close(element);
    }

    TimeServer& server_;
    int epoll_ = -1, wake_ = -1;
    int error_ = 0;
    std::mutex lock_;
    std::vector<Job> inbox_;
    bool stopping_ = false;
    std::thread thread_;
};

namespace {
constexpr int kResumeAfterMs = 100;  // after running out of descriptors or memory
constexpr int kAcceptBatch = 32;

int senderCount() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4); }
}  // namespace

TimeServer::TimeServer(const Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent), clock_(clock), zone_(zone), listener_(std::make_unique<Listener>()) {
    listener_->server.setProxy(QNetworkProxy::NoProxy);
    connect(&listener_->pending, &QSocketNotifier::activated, this, &TimeServer::acceptPending);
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
    for (int i = static_cast<int>(senders_.size()); i < senderCount(); ++i)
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
    int element = 0;
    {
        const std::lock_guard<std::mutex> hold(slotsLock_);
        element = slots_.take();
    }
    if (element == 0) {
        // All busy: refuse at once rather than leave the requester hanging.
        ::close(fd);
        emit requestAnswered(0);
        return;
    }
    senders_[static_cast<std::size_t>(element) % senders_.size()]->hand(fd, element, currentReply());
    emit requestAnswered(element);
}

void TimeServer::sckServer_Close(int element) {
    {
        const std::lock_guard<std::mutex> hold(slotsLock_);
        slots_.release(element);
    }
    // Told in the server's own thread, and only when someone listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&TimeServer::elementClosed)))
        QMetaObject::invokeMethod(this, [this, element] { emit elementClosed(element); }, Qt::QueuedConnection);
}
