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
// Lives in the thread that makes it: there the requests are accepted, their
// elements taken and their replies worked out, one after the other. Sending
// a reply and closing a finished connection (most of the work, all of it in
// the kernel) are left to a few sender threads, so a busy desktop's event
// loop is not what limits how many requests are answered. The signals are
// emitted in the server's own thread.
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

    void acceptPending();
    void closeListener();
    void sckServer_ConnectionRequest(int fd);
    // From a sender thread, once the element's connection is closed.
    void sckServer_Close(int element);
    timeproto::TimeReply currentReply();

    const Clock& clock_;
    const TimeZone& zone_;
    std::unique_ptr<Listener> listener_;
    std::vector<std::unique_ptr<Sender>> senders_;
    mutable std::mutex slotsLock_;  // the senders free elements
    ServerSlots slots_;
    QString failure_;
    LocalDateTime cachedAt_{0, 0, 0, 0, 0, 0};
    std::chrono::steady_clock::time_point cachedWhen_;
    timeproto::TimeReply cachedReply_{};
};
