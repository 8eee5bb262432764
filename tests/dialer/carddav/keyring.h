// A Secret Service of the test's own: a private D-Bus session bus
// (dbus-daemon) with gnome-keyring-daemon on it, its login keyring created
// and unlocked with a password given on standard input. The process's
// DBUS_SESSION_BUS_ADDRESS points at it, so libsecret talks to it alone.
#pragma once

#include "scratch.h"
#include "secretstore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

class PrivateKeyring {
public:
    explicit PrivateKeyring(const ScratchFolder& dir) {
        const std::filesystem::path root = dir.path() / "keyring";
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000)) {
            ADD_FAILURE() << "dbus-daemon did not start";
            return;
        }
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));
        env.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "run").string()));
        env.insert("HOME", QString::fromStdString(root.string()));
        keyring_.setProcessEnvironment(env);
        keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Its own address, not one the bus would start on demand without the password.
        keyring_.start("gnome-keyring-daemon", {"--unlock", "--components=secrets", "--foreground"});
        if (!keyring_.waitForStarted()) {
            ADD_FAILURE() << "gnome-keyring-daemon did not start";
            return;
        }
        keyring_.write("keyring password of the test");
        keyring_.closeWriteChannel();
        // Ready once the service has its name on the bus.
        for (int i = 0; i < 100; ++i) {
            QProcess ask;
            ask.start("dbus-send", {"--session", "--dest=org.freedesktop.DBus", "--print-reply",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.freedesktop.secrets"});
            ask.waitForFinished();
            if (ask.readAll().contains("boolean true")) break;
            QTest::qWait(100);
        }
        const Status stored = carddav::SecretServiceStore().store("probe", "probe", "probe");
        if (!stored.ok()) ADD_FAILURE() << "the keyring does not answer: " << stored.text();
    }
    ~PrivateKeyring() {
        for (QProcess* p : {&keyring_, &bus_}) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

private:
    QProcess bus_, keyring_;
};
