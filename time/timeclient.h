// The main window's exchange: BeginSync connects to the current host, the
// reply sets the clock (date first, then time, only when it differs), and
// synced() hands the main window its three changes: the txtStatus text, the
// lblLastSync text and which tray icon to show.
//
//   reply, clock equal or set  status "Synchronized with " + host,
//                              lastSync = the received time ("ttttt"),
//                              the window's own icon
//   connection error           status "Error: " + number + ", " + description,
//                              lastSync empty (leave the label), picIcon
//   clock could not be set     status "Error: " + errno + ", " + what failed
//                              and the remedy, lastSync empty, picIcon
//
// There is no time-out: an attempt that never answers is abandoned by the
// next BeginSync.
#pragma once

#include "clock.h"
#include "timerequest.h"
#include "timezone.h"

#include <QObject>
#include <QString>

class TimeClient : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        QString status;       // txtStatus
        QString lastSync;     // lblLastSync; empty: leave the label as it is
        bool errorIcon = false;  // true: picIcon, false: the window's own icon
        bool clockSet = false;   // the clock was changed
    };

    TimeClient(Clock& clock, const TimeZone& zone, QObject* parent = nullptr);

    void setRemoteHost(const QString& host) { host_ = host; }
    QString remoteHost() const { return host_; }
    void setRemotePort(quint16 port) { port_ = port; }
    quint16 remotePort() const { return port_; }

    // 0 closed; above 0 while an attempt is in flight.
    int state() const { return request_.state(); }
    void close() { request_.close(); }

public slots:
    // Close the connection, connect again from a fresh local port.
    void BeginSync();

signals:
    void synced(const TimeClient::Outcome& outcome);

private:
    void Winsock1_DataArrival(const timeproto::TimeReply& reply);
    void Winsock1_Error(const SocketErrorReport& error);

    Clock& clock_;
    const TimeZone& zone_;
    TimeRequest request_;
    QString host_;
    QString attemptHost_;  // the host the attempt in flight was sent to
    quint16 port_ = 37;
};
