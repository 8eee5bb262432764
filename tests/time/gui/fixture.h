// What every window test needs: fake dialogs, clock, zone and desktop; a
// settings store and autostart folder in a fresh temporary folder; a Time
// Protocol peer on loopback; and a main window wired to all of them.
#pragma once

#include "fakeclock.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "frmMain.h"
#include "modRegistry.h"
#include "scratch.h"
#include "timeproto.h"

#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A Time Protocol server on 127.0.0.1: answers each connection with
// `reply` (or nothing when silent) and counts the connections.
class TimePeer : public QObject {
public:
    timeproto::TimeReply reply = timeproto::encodeReply(3155673600LL);  // 2000-01-01 00:00:00 UTC
    bool silent = false;
    int connections = 0;

    TimePeer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                if (!silent) socket->write(reinterpret_cast<const char*>(reply.data()), 4);
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// A loopback port nothing listens on (connections are refused).
inline quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// FakeDialogs that lets a test look at the windows while a message shows.
class ProbeDialogs : public FakeDialogs {
public:
    std::function<void()> whileShown;
    Answer message(QWidget* parent, const QString& title, const QString& text, Icon icon,
                   Buttons buttons) override {
        if (whileShown) whileShown();
        return FakeDialogs::message(parent, title, text, icon, buttons);
    }
};

class TimeWindowTest : public ::testing::Test {
protected:
    ScratchFolder home;
    ProbeDialogs dialogs;
    FakeClock clock;
    FakeTimeZone zone;
    FakeDesktop desktop;
    TimePeer peer;
    std::unique_ptr<TimeServices> services;
    std::unique_ptr<frmMain> window;

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", home.qpath().toUtf8());
        clock.current = {2000, 1, 1, 0, 0, 0};
        zone.info = {1, 0, 0};
        services = std::make_unique<TimeServices>(TimeServices{dialogs, desktop, clock, zone, store(),
                                                               "/opt/orvane/bin/time", QHostAddress::LocalHost});
    }

    ProfileFile store() const { return ProfileFile(home.filePath("Orvane.ini").toStdString()); }

    // A stored set of settings as a returning user has them.
    void storeSettings(const QString& host, int interval, int minimize = 0, int serverMode = 0,
                       int port = -1, int serverPort = -1) {
        const ProfileFile file = store();
        auto put = [&](const char* name, const std::string& value) {
            file.write(modRegistry::kSettingsKey, name, value);
        };
        put(modRegistry::kVersion, modRegistry::runningVersion());
        put(modRegistry::kHost, host.toStdString());
        put(modRegistry::kInterval, std::to_string(interval));
        put(modRegistry::kMinimize, std::to_string(minimize));
        put(modRegistry::kServerMode, std::to_string(serverMode));
        put(modRegistry::kPort, std::to_string(port < 0 ? peer.port() : port));
        if (serverPort >= 0) put(modRegistry::kServerPort, std::to_string(serverPort));
    }

    std::string stored(const char* name) const { return store().read(modRegistry::kSettingsKey, name, "", 256); }

    frmMain& load() {
        window = std::make_unique<frmMain>(*services);
        window->Form_Load();
        return *window;
    }

    // Waits until the exchange in flight has reported (the status is set).
    bool waitForStatus() {
        return QTest::qWaitFor([&] { return !window->txtStatus->text().isEmpty(); }, 15000);
    }
    bool waitForConnections(int n) {
        return QTest::qWaitFor([&] { return peer.connections >= n; }, 15000);
    }
};
