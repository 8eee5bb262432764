// A Time Protocol server scripted by the test, on 127.0.0.1: it sends
// `reply` to each connection (nothing when empty), then hangs up unless
// `keepOpen`. `second` is sent a moment later on the same connection.
#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct ScriptedServer {
    QTcpServer server;
    QByteArray reply;
    QByteArray second;
    bool keepOpen = false;
    int connections = 0;

    ScriptedServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->write(reply);
                socket->flush();
                if (!second.isEmpty()) {
                    QTimer::singleShot(50, socket, [this, socket] {
                        socket->write(second);
                        socket->flush();
                        if (!keepOpen) socket->disconnectFromHost();
                    });
                } else if (!keepOpen) {
                    socket->disconnectFromHost();
                }
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};
