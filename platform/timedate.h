// systemd's timedated on the system bus (org.freedesktop.timedate1): how a
// desktop sets the clock without rights of its own. SetTime asks polkit,
// whose agent asks the user for a password when the policy wants one.
//
// Everything is asynchronous: the answer comes on the user-interface thread
// while a password prompt may be open for as long as the user takes.
#pragma once

#include "status.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>

class TimeDate : public QObject {
    Q_OBJECT
public:
    // The machine's system bus, or any other bus (a private one in tests).
    explicit TimeDate(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    enum class Keeping {
        Unreachable,  // no system bus, or no timedated on it
        ByNtp,        // the NTP property is true: timesyncd, chrony or ntpd keeps the clock
        NotByNtp,
    };
    // Reads the NTP property.
    void keeping(std::function<void(Keeping)> then);

    // SetTime(usecUtc, relative = false, interactive = true). `usecUtc` is
    // asked for when the call goes out, so it is as fresh as it can be.
    // Ok, or EACCES with the reason when polkit or the user refuses, or
    // another code when the call fails.
    void setTime(std::function<std::int64_t()> usecUtc, std::function<void(const Status&)> then);

private:
    QDBusConnection bus_;
};
