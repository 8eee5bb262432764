// Key state from the desktop's GlobalShortcuts portal, for Wayland
// desktops that serve it (KDE Plasma 5.27+, GNOME 48+, Hyprland).
//
// There the desktop grabs the combinations and tells the program when one
// goes active and inactive; nothing else of the keyboard is seen. The
// source opens a portal session and binds one shortcut per combination of
// the catalogue (bindShortcuts). While a shortcut is active its poll row's
// virtual keys read as down, so the poll fires the entry at once (the
// source reports a key event) and repeats it at its beat until the
// shortcut goes inactive, exactly as with the keys held.
//
// The portal allows one BindShortcuts per session, so every rebind closes
// the session and binds in a new one. A rebind asked for while one is
// under way is done after it, with the latest shortcuts. The desktop's
// answer (the triggers in force, the refused shortcuts) and the portal's
// end (its frontend gone from the bus, or the session closed by the
// desktop) reach the listener set with setDesktopListener().
#pragma once

#include "keystate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QDBusServiceWatcher;

class PortalKeyState : public QObject, public KeyStateSource {
    Q_OBJECT
public:
    // Whether `bus` has a portal frontend with the GlobalShortcuts
    // interface (asking starts a frontend the bus can start); `whyNot`
    // says why not.
    static bool available(const QDBusConnection& bus, std::string* whyNot);
    // nullptr when the portal is not available.
    static std::unique_ptr<PortalKeyState> open(const QDBusConnection& bus, std::string* whyNot);
    ~PortalKeyState() override;

    bool refresh() override { return false; }
    short keyState(int vk) const override { return words_[static_cast<unsigned>(vk) & 0xFF]; }
    bool anyDown() const override { return !active_.empty(); }
    bool announcesKeyEvents() const override { return true; }
    std::string describe() const override { return "the desktop's GlobalShortcuts portal"; }
    void bindShortcuts(const std::vector<Shortcut>& shortcuts) override;
    void setDesktopListener(DesktopListener listener) override { listener_ = std::move(listener); }

    // The session the shortcuts are bound in now; empty between sessions.
    QString session() const { return session_; }

private slots:
    // Activated, Deactivated and ShortcutsChanged of the session.
    void signalled(const QDBusMessage& message);
    void sessionClosed();

private:
    explicit PortalKeyState(const QDBusConnection& bus);
    void rebind();
    void bindInSession();
    void closeSession();
    // The desktop's answer: a(sa{sv}) of the shortcuts bound (or, with
    // `changesOnly`, of those whose trigger changed).
    void answered(const QVariant& shortcuts, bool changesOnly);
    void setActive(const QString& id, bool active);
    void lose(const std::string& why);
    // Calls `method` with `args` and a fresh handle_token in `options`
    // (the last argument); `onResponse` gets the Request's Response.
    void request(const QString& method, QList<QVariant> args, QVariantMap options,
                 std::function<void(uint, const QVariantMap&)> onResponse);

    QDBusConnection bus_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    DesktopListener listener_;
    std::vector<Shortcut> wanted_;     // what the catalogue binds
    std::vector<Shortcut> bound_;      // what the current session was asked to bind
    std::vector<ShortcutAnswer> answers_;   // and what the desktop said
    QString session_;
    bool busy_ = false;                // a session or a binding is under way
    bool again_ = false;               // the catalogue changed meanwhile
    bool lost_ = false;
    unsigned tokens_ = 0;
    std::set<QString> active_;
    std::array<short, 256> words_{};
};
