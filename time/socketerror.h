// Connection errors as the user knows them: the Winsock error numbers of the
// Windows program (10061 connection refused, 11001 host not found, ...) with
// Qt's own description, and the status text "Error: " + number + ", " +
// description. One table (socketerror.cpp) holds every number.
#pragma once

#include <QAbstractSocket>
#include <QString>

struct SocketErrorReport {
    int number = 0;
    QString description;
    // A whole status line of this program's own ("no answer from <host>
    // within 10 s"), shown as it is; empty for the platform's errors.
    QString status;
};

// `description` is the socket's errorString(); it also tells apart the
// cases Qt files under one error kind (a timed-out connect is a NetworkError).
SocketErrorReport winsockError(QAbstractSocket::SocketError error, const QString& description);

// "Error: 10061, Connection refused"
QString errorStatus(int number, const QString& description);
QString errorStatus(const SocketErrorReport& report);
