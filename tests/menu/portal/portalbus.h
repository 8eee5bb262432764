// The real xdg-desktop-portal frontend on a private session bus, with the
// tests' GlobalShortcuts backend in the desktop's place (portal-bus.sh),
// and the backend's controls.
#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVersionNumber>

class PortalBus {
public:
    // Who serves the portal: the real frontend with the tests' backend, or
    // gnome48_frontend.py playing GNOME 48 and its frontend.
    enum class Desktop { Test, Gnome48 };
    explicit PortalBus(Desktop desktop = Desktop::Test);   // waits until it answers; error() says what failed
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    const QString& error() const { return error_; }
    const QString& address() const { return address_; }
    // A connection of this process to the bus.
    QDBusConnection connection() const { return QDBusConnection(name_); }

    // Every BindShortcuts the backend got: [{session, shortcuts: [{id,
    // description, preferred_trigger}]}].
    QJsonArray binds() const;
    // The preferred triggers of the last BindShortcuts, sorted.
    QStringList lastTriggers() const;
    void refuse(const QString& id) const;
    void refuseAll(bool refuse) const;   // as a user cancelling the desktop's dialog
    void answer(const QString& id, const QString& trigger) const;
    void change(const QString& id, const QString& trigger) const;   // the user, in the desktop's settings
    void activate(const QString& id) const;
    void deactivate(const QString& id) const;

    // The shortcuts option of every CreateSession: [[ids]] (null: none),
    // as the backend got it, and as the callers sent it to the frontend
    // (which drops the options it does not know).
    QJsonArray sessionOptions() const;
    QJsonArray sentSessionOptions() const;
    // The version of the frontend installed, null if it says none.
    static QVersionNumber frontendVersion();
    // `n` Activated for `id` at once, each with its Deactivated when
    // `releases`.
    void burst(const QString& id, unsigned n, bool releases) const;

    // GNOME's side: the app id of each connection ({sender: id}), and its
    // binds [{sender, app_id, shortcuts: [ids]}].
    QJsonObject gnomeRegistered() const;
    QJsonArray gnomeBinds() const;
    void gnomeActivate(const QString& id, bool active) const;
    void gnomeRefuseAll(bool refuse) const;

    // Ends the frontend as a crash would (SIGKILL).
    void killFrontend() const;
    // Starts a frontend again, as the session's service manager does; it
    // goes with the bus.
    bool startFrontend();

private:
    QDBusMessage control(const QString& method, const QList<QVariant>& args = {}) const;

    QTemporaryDir dir_;
    QProcess script_;
    QProcess frontend_;
    QString address_, name_, error_;
};
