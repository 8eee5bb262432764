// Server mode: answers Time Protocol requests with the local clock. Element
// 0 listens; each accepted connection takes the lowest free element of 100,
// is sent the 4-byte reply at once (the UTC seconds by the offset rule) and
// stays open until the peer closes it; the element is then free again. When
// all 100 are busy a new request is closed at once and listening goes on.
//
// A listen that fails (a port below 1024 needs privilege, another program
// holds the port) leaves the server inactive and failureText() says why;
// only isListening() may make the window claim "Serving as ".
//
// The zone is asked at most once per clock second (it is costly); a zone
// that changes while the clock shows the same second is seen a second later.
//
// Lives in the thread that makes it, which starts and stops it and gets its
// signals. The requests themselves are answered by a few sender threads
// (epoll), each request in one pass: accepted, given the lowest free
// element, sent its reply; the element is freed when its peer closes. So
// the desktop's event loop is not what limits how many requests are
// answered, nor how soon. The signals come after the fact, queued.
#pragma once

#include "clock.h"
#include "serverslots.h"
#include "timeproto.h"
#include "timezone.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

class TimeServer : public QObject {
    Q_OBJECT
public:
    TimeServer(const Clock& clock, const TimeZone& zone, QObject* parent = nullptr);
    ~TimeServer() override;

    // Start serving: close element 0, then listen on `port` (0: any free
    // port, see listeningPort()). True when listening.
    bool startServing(quint16 port, const QHostAddress& address = QHostAddress::Any);
    // Stop serving: close element 0; accepted connections are left to finish.
    void stopServing();

    bool isListening() const;
    quint16 listeningPort() const;
    // Empty while listening or after a stop; otherwise, after a failed
    // start: "Error: " + number + ", Cannot serve time on port N: " + reason
    // (+ the remedy when privilege is missing).
    QString failureText() const { return failure_; }

    int connectionCount() const;
    bool elementInUse(int element) const;

signals:
    void listeningChanged(bool listening);
    // Element 1 .. 100 accepted a request (0: refused, all busy).
    void requestAnswered(int element);
    void elementClosed(int element);

private:
    class Listener;
    class Sender;

    void closeListener();
    // From a sender thread: takes an element for the accepted connection
    // and sends the reply; returns the element, or 0 (closed: all busy).
    int sckServer_ConnectionRequest(int fd);
    // From a sender thread, once the element's connection is closed.
    void sckServer_Close(int element);
    void tell(void (TimeServer::*signal)(int), int element);
    timeproto::TimeReply currentReply();

    const Clock& clock_;
    const TimeZone& zone_;
    std::unique_ptr<Listener> listener_;
    std::vector<std::unique_ptr<Sender>> senders_;
    std::shared_mutex listenerLock_;  // held by a sender while it accepts
    mutable std::mutex slotsLock_;
    ServerSlots slots_;
    std::mutex replyLock_;  // for the cached reply below
    QString failure_;
    LocalDateTime cachedAt_{0, 0, 0, 0, 0, 0};
    std::chrono::steady_clock::time_point cachedWhen_;
    timeproto::TimeReply cachedReply_{};
};
