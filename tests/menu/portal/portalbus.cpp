#include "portalbus.h"

#include <QDeadlineTimer>
#include <QDBusMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString kBackend = QStringLiteral("org.freedesktop.impl.portal.desktop.kelmartest");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

PortalBus::PortalBus(Desktop desktop) {
    static int connections = 0;
    name_ = QStringLiteral("portal-bus-%1").arg(++connections);
    // The bus goes with the test, however it ends.
    script_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    script_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{dir_.path()};
    if (desktop == Desktop::Gnome48) args << QStringLiteral("gnome48");
    script_.start(QStringLiteral(PORTAL_TEST_DIR "/portal-bus.sh"), args);
    const QString addressFile = dir_.filePath(QStringLiteral("address"));
    for (QDeadlineTimer deadline(20000); !QFile::exists(addressFile);) {
        if (deadline.hasExpired() || script_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("the portal did not start: ") +
                     QString::fromLocal8Bit(readAll(dir_.filePath(QStringLiteral("frontend.log"))));
            return;
        }
        QThread::msleep(20);
    }
    address_ = QString::fromLatin1(readAll(addressFile)).trimmed();
    if (!QDBusConnection::connectToBus(address_, name_).isConnected())
        error_ = QStringLiteral("cannot connect to ") + address_;
}

PortalBus::~PortalBus() {
    QDBusConnection::disconnectFromBus(name_);
    frontend_.kill();
    frontend_.waitForFinished(5000);
    script_.terminate();
    script_.waitForFinished(5000);
}

QDBusMessage PortalBus::control(const QString& method, const QList<QVariant>& args) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kBackend, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.kelmar.test.Shortcuts"), method);
    call.setArguments(args);
    return connection().call(call, QDBus::Block, 5000);
}

QJsonArray PortalBus::binds() const {
    const QDBusMessage reply = control(QStringLiteral("Binds"));
    if (reply.arguments().isEmpty()) return {};
    return QJsonDocument::fromJson(reply.arguments().front().toString().toUtf8()).array();
}

QStringList PortalBus::lastTriggers() const {
    const QJsonArray all = binds();
    QStringList out;
    if (all.isEmpty()) return out;
    for (const QJsonValue& s : all.last().toObject().value(QStringLiteral("shortcuts")).toArray())
        out << s.toObject().value(QStringLiteral("preferred_trigger")).toString();
    out.sort();
    return out;
}

void PortalBus::refuse(const QString& id) const { control(QStringLiteral("Refuse"), {id}); }
void PortalBus::refuseAll(bool refuse) const { control(QStringLiteral("RefuseAll"), {refuse}); }
void PortalBus::answer(const QString& id, const QString& trigger) const {
    control(QStringLiteral("Answer"), {id, trigger});
}
void PortalBus::change(const QString& id, const QString& trigger) const {
    control(QStringLiteral("Change"), {id, trigger});
}
void PortalBus::activate(const QString& id) const { control(QStringLiteral("Activate"), {id}); }
void PortalBus::deactivate(const QString& id) const { control(QStringLiteral("Deactivate"), {id}); }

void PortalBus::killFrontend() const {
    const qint64 pid = readAll(dir_.filePath(QStringLiteral("frontend.pid"))).trimmed().toLongLong();
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QJsonArray PortalBus::sessionOptions() const {
    const QDBusMessage reply = control(QStringLiteral("Sessions"));
    if (reply.arguments().isEmpty()) return {};
    return QJsonDocument::fromJson(reply.arguments().front().toString().toUtf8()).array();
}

void PortalBus::burst(const QString& id, unsigned n, bool releases) const {
    control(QStringLiteral("Burst"), {id, n, releases});
}

bool PortalBus::startFrontend() {
    // As portal-bus.sh started the first one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    frontend_.setProcessEnvironment(env);
    frontend_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    frontend_.setStandardOutputFile(dir_.filePath(QStringLiteral("frontend2.log")));
    frontend_.setStandardErrorFile(dir_.filePath(QStringLiteral("frontend2.log")));
    frontend_.start(QStringLiteral(PORTAL_TEST_DIR "/portal-bus.sh"), {dir_.path(), QStringLiteral("frontend")});
    return frontend_.waitForStarted(5000);
}

QJsonArray PortalBus::sentSessionOptions() const {
    const QDBusMessage reply = control(QStringLiteral("Sent"));
    if (reply.arguments().isEmpty()) return {};
    return QJsonDocument::fromJson(reply.arguments().front().toString().toUtf8()).array();
}

QVersionNumber PortalBus::frontendVersion() {
    QProcess version;
    version.start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {QStringLiteral("--version")});
    if (!version.waitForFinished(10000)) return {};
    // "xdg-desktop-portal 1.16.0"
    return QVersionNumber::fromString(QString::fromLatin1(version.readAllStandardOutput()).section(u' ', -1).trimmed());
}

namespace {

QDBusMessage gnome(const QDBusConnection& bus, const QString& method, const QList<QVariant>& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.kelmar.test.Gnome"), method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, 5000);
}

QByteArray text(const QDBusMessage& reply) {
    return reply.arguments().isEmpty() ? QByteArray() : reply.arguments().front().toString().toUtf8();
}

}  // namespace

QJsonObject PortalBus::gnomeRegistered() const {
    return QJsonDocument::fromJson(text(gnome(connection(), QStringLiteral("Registered")))).object();
}

QJsonArray PortalBus::gnomeBinds() const {
    return QJsonDocument::fromJson(text(gnome(connection(), QStringLiteral("Binds")))).array();
}

void PortalBus::gnomeActivate(const QString& id, bool active) const {
    gnome(connection(), active ? QStringLiteral("Activate") : QStringLiteral("Deactivate"), {id});
}

void PortalBus::gnomeRefuseAll(bool refuse) const { gnome(connection(), QStringLiteral("RefuseAll"), {refuse}); }
