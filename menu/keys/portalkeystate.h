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
// the session and binds in a new one; the list goes in CreateSession's
// options too (Plasma 5.27 binds only what it finds there). No list, no
// session: an empty BindShortcuts brings some frontends down. A rebind
// asked for while one is under way is done after it, with the latest
// shortcuts. Before its first session on a frontend the source registers
// its app id (kAppId) with the frontend's host registry when it has one,
// since GNOME binds nothing for a caller without one.
//
// What the desktop says is taken as a keyboard would give it, whatever
// the rate: a shortcut activated reads as down until a tick has seen it,
// and the source reports no key event within one beat (kBeatMs) of the
// last tick that read one down, so a burst of Activated runs an entry no
// faster than a held key repeats. An activation with no release ends
// kLongestHoldMs after the last Activated (desktops repeat Activated while
// a key is held).
//
// The desktop's answer (the triggers in force, the refused shortcuts) and
// the portal's end reach the listener set with setDesktopListener(). When
// the frontend leaves the bus the source waits for it: once it is back the
// source binds again in a new session and says `back`.
#pragma once

#include "keystate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <array>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDBusServiceWatcher;

class PortalKeyState : public QObject, public KeyStateSource {
    Q_OBJECT
public:
    // The name the desktop knows the launcher by: its desktop file's.
    static constexpr const char* kAppId = "org.kelmar.Vantrel";
    // The launcher's poll interval: no key event comes sooner after a tick.
    static constexpr int kBeatMs = 100;
    // How long an activation lasts when no release and no further
    // Activated comes: longer than a desktop's key-repeat delay (Plasma
    // repeats after 600 ms), short enough that a lost release costs about
    // ten runs.
    static constexpr int kLongestHoldMs = 1000;

    // Whether `bus` has a portal frontend with the GlobalShortcuts
    // interface (asking starts a frontend the bus can start); `whyNot`
    // says why not.
    static bool available(const QDBusConnection& bus, std::string* whyNot);
    // nullptr when the portal is not available.
    static std::unique_ptr<PortalKeyState> open(const QDBusConnection& bus, std::string* whyNot);
    ~PortalKeyState() override;

    // Each tick starts here: what it reads counts as seen.
    bool refresh() override;
    short keyState(int vk) const override { return words_[static_cast<unsigned>(vk) & 0xFF]; }
    bool anyDown() const override;
    bool announcesKeyEvents() const override { return true; }
    std::string describe() const override { return "the desktop's GlobalShortcuts portal"; }
    void bindShortcuts(const std::vector<Shortcut>& shortcuts) override;
    void setDesktopListener(DesktopListener listener) override { listener_ = std::move(listener); }
    bool waitsForDesktop() const override { return waiting_; }

    // The session the shortcuts are bound in now; empty between sessions.
    QString session() const { return session_; }

private slots:
    // Activated, Deactivated and ShortcutsChanged of the session.
    void signalled(const QDBusMessage& message);
    void sessionClosed();

private:
    // One shortcut as the desktop holds it and as the poll reads it.
    struct Hold {
        bool desktop = false;   // active by the desktop's last word
        bool down = false;      // what keyState() says
        bool seen = false;      // a tick has read it down
        qint64 activatedAt = 0; // the last Activated, on clock_
    };

    explicit PortalKeyState(const QDBusConnection& bus);
    void frontendGone();
    void frontendBack();
    void rebind();
    void createSession(bool retry = false);
    void bindInSession();
    void closeSession();
    // The desktop's answer: a(sa{sv}) of the shortcuts bound (or, with
    // `changesOnly`, of those whose trigger changed).
    void answered(const QVariant& shortcuts, bool changesOnly);
    void setActive(const QString& id, bool active);
    // The words from the holds; reports a key event when they changed.
    void holdsChanged();
    void reportKeyEvent();
    void releaseAll();
    void lose(const std::string& why, bool waiting);
    void dropRequests();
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
    bool waiting_ = false;             // the frontend left: the source binds again when it is back
    bool registered_ = false;          // the app id went to this frontend
    bool tellBack_ = false;            // say `back` after the next answer
    unsigned tokens_ = 0;
    unsigned retries_ = 0;
    std::map<QString, Hold> holds_;
    std::array<short, 256> words_{};
    QElapsedTimer clock_;
    qint64 tickAt_ = -kBeatMs;         // the last refresh()
    qint64 downTickAt_ = -kBeatMs;     // the last one that read a shortcut down
    qint64 changedAt_ = -1;            // the last change of the words
    QTimer deferred_;                  // a key event held back by the beat
};
