#include "timedate.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cerrno>

namespace {

constexpr char kService[] = "org.freedesktop.timedate1";
constexpr char kPath[] = "/org/freedesktop/timedate1";
constexpr char kInterface[] = "org.freedesktop.timedate1";
// SetTime may wait for the user to type a password.
constexpr int kPromptTimeoutMs = 10 * 60 * 1000;

void whenDone(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, QObject* owner,
              std::function<void(const QDBusMessage&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, then = std::move(then)] {
                         watcher->deleteLater();
                         then(watcher->reply());
                     });
}

bool isRefusal(const QString& name) {
    return name == "org.freedesktop.DBus.Error.AccessDenied" ||
           name == "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" ||
           name.startsWith("org.freedesktop.PolicyKit1.Error");
}

}  // namespace

TimeDate::TimeDate(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void TimeDate::keeping(std::function<void(Keeping)> then) {
    if (!bus_.isConnected()) {
        then(Keeping::Unreachable);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    get << QString(kInterface) << QString("NTP");
    whenDone(bus_, get, 5000, this, [then = std::move(then)](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            then(Keeping::Unreachable);
            return;
        }
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        then(value.toBool() ? Keeping::ByNtp : Keeping::NotByNtp);
    });
}

void TimeDate::setTime(std::function<std::int64_t()> usecUtc, std::function<void(const Status&)> then) {
    if (!bus_.isConnected()) {
        then(Status::failure(ENOTCONN, "Cannot set the clock: the system bus cannot be reached"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "SetTime");
    call << static_cast<qlonglong>(usecUtc()) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    whenDone(bus_, call, kPromptTimeoutMs, this, [then = std::move(then)](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage) {
            then({});
            return;
        }
        const std::string message = reply.errorMessage().toStdString();
        if (isRefusal(reply.errorName()))
            then(Status::failure(EACCES, "Not authorised to set the clock (" + message + ")"));
        else
            then(Status::failure(EIO, "The system's time service did not set the clock (" + message + ")"));
    });
}
