// One Time Protocol request on a TCP connection (the Winsock1 connection of
// the main window and of the Time Settings window): connect, send nothing,
// wait until 4 bytes have arrived, close at once. At most one of replied()
// and failed() follows each start(); none when the request is closed or
// started again first. A connection that ends with fewer than 4 bytes
// fails; it is never a time.
//
// The whole exchange (look-up, connect, reply) has a deadline
// (trust::kTimeDeadlineMs unless set): past it the request fails with the
// status "no answer from <host> within N s". A reply whose 4 bytes took
// longer than trust::kMaxReplyAgeMs after the connection was made fails
// too: the second it carries is that old. Qt tries every address of the
// name in turn.
#pragma once

#include "socketerror.h"
#include "timeproto.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

class TimeRequest : public QObject {
    Q_OBJECT
public:
    explicit TimeRequest(QObject* parent = nullptr);
    ~TimeRequest() override;

    // 0: no deadline of its own (the host test counts its own ticks).
    void setDeadlineMs(int ms) { deadlineMs_ = ms; }
    int deadlineMs() const { return deadlineMs_; }

    // Drops any earlier connection or attempt, then connects from a fresh
    // ephemeral local port. Returns at once.
    void start(const QString& host, quint16 port);
    // Drops the connection or attempt; harmless when idle.
    void close();
    // 0 when closed; above 0 while looking up, connecting or connected.
    int state() const;

signals:
    void replied(const timeproto::TimeReply& reply);
    void failed(const SocketErrorReport& error);

private:
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void fail(const QString& status);

    QTcpSocket* socket_;
    QTimer deadline_;
    QElapsedTimer connected_;
    QString host_;
    int deadlineMs_;
};
