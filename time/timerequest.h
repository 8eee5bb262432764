// One Time Protocol request on a TCP connection (the Winsock1 connection of
// the main window and of the Time Settings window): connect, send nothing,
// wait until 4 bytes have arrived, close at once. At most one of replied()
// and failed() follows each start(); none when the request is closed or
// started again first, or the peer neither answers nor hangs up. A
// connection that ends with fewer than 4 bytes fails; it is never a time.
#pragma once

#include "socketerror.h"
#include "timeproto.h"

#include <QObject>
#include <QString>

class QTcpSocket;

class TimeRequest : public QObject {
    Q_OBJECT
public:
    explicit TimeRequest(QObject* parent = nullptr);
    ~TimeRequest() override;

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

    QTcpSocket* socket_;
};
