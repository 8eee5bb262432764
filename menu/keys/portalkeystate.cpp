#include "portalkeystate.h"
#include "programname.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>
#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
constexpr int kAskTimeoutMs = 5000;
// Always the same: KDE names the shortcuts' group after it for a program
// without an app id, so the keys the user assigns there stay assigned
// across rebinds and runs. The old session is closed first.
const QString kSessionToken = QStringLiteral("vantrel");

// a(sa{sv}): the portal's list of shortcuts.
using PortalShortcut = QPair<QString, QVariantMap>;
using PortalShortcuts = QList<PortalShortcut>;

void registerTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)once;
}

// A results value as its own type: the bus hands nested containers over
// still marshalled.
template <typename T>
T unpack(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

QString str(const std::string& s) { return QString::fromStdString(s); }

// One Request: its Response signal, which carries the answer of one call.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    // Owned by `owner`, the source: it goes with it, answered or not.
    PortalRequest(QObject* owner, QDBusConnection bus, QString path, std::function<void(uint, const QVariantMap&)> done)
        : QObject(owner), bus_(std::move(bus)), path_(std::move(path)), done_(std::move(done)) {
        bus_.connect(kService, path_, kRequest, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    }
    ~PortalRequest() override {
        bus_.disconnect(kService, path_, kRequest, QStringLiteral("Response"), this,
                        SLOT(response(uint, QVariantMap)));
    }
    // The frontend names the request itself when it knows no handle_token.
    void moveTo(const QString& path) {
        if (path == path_) return;
        bus_.disconnect(kService, path_, kRequest, QStringLiteral("Response"), this,
                        SLOT(response(uint, QVariantMap)));
        path_ = path;
        bus_.connect(kService, path_, kRequest, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    }
    void fail() { finish(2, {}); }
    // Its answer no longer matters (the frontend has gone).
    void drop() {
        done_ = nullptr;
        deleteLater();
    }

public slots:
    void response(uint code, const QVariantMap& results) { finish(code, results); }

private:
    void finish(uint code, const QVariantMap& results) {
        if (!done_) return;
        auto done = std::move(done_);
        done_ = nullptr;
        deleteLater();
        done(code, results);
    }

    QDBusConnection bus_;
    QString path_;
    std::function<void(uint, const QVariantMap&)> done_;
};

}  // namespace

bool PortalKeyState::available(const QDBusConnection& bus, std::string* whyNot) {
    auto fail = [&](const std::string& why) {
        if (whyNot) *whyNot = why;
        return false;
    };
    if (!bus.isConnected()) return fail("there is no session bus");
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << kShortcuts << QStringLiteral("version");
    const QDBusMessage reply = QDBusConnection(bus).call(ask, QDBus::Block, kAskTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // The bus's own words are for the log; the user gets a sentence.
        std::fprintf(stderr, "%s: no GlobalShortcuts portal: %s\n", programName(), qPrintable(reply.errorMessage()));
        return fail("the desktop offers no global shortcuts portal");
    }
    return true;
}

namespace {

bool registryMissing(QDBusError::ErrorType type) {
    return type == QDBusError::UnknownInterface || type == QDBusError::UnknownMethod ||
           type == QDBusError::UnknownObject;
}

// Gives the frontend the launcher's app id. It must be the connection's
// first call to the frontend: a frontend that has looked the caller up
// once keeps what it found. Frontends before 1.19 have no registry.
QDBusMessage registerCall() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
    call << QString::fromLatin1(PortalKeyState::kAppId) << QVariantMap();
    return call;
}

// The frontend (1.20) ties a connection to one app id, the first it
// learns: a source opened again on the same connection finds it done.
bool alreadyRegistered(const QDBusError& error) {
    return error.message().contains(QLatin1String("already associated"));
}

void logRegistration(const QDBusError& error) {
    if (error.isValid() && !registryMissing(error.type()) && !alreadyRegistered(error))
        std::fprintf(stderr, "%s: the portal did not register %s: %s\n", programName(), PortalKeyState::kAppId,
                     qPrintable(error.message()));
}

}  // namespace

std::unique_ptr<PortalKeyState> PortalKeyState::open(const QDBusConnection& bus, std::string* whyNot) {
    if (bus.isConnected()) {
        const QDBusMessage reply = QDBusConnection(bus).call(registerCall(), QDBus::Block, kAskTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) logRegistration(QDBusError(reply));
    }
    if (!available(bus, whyNot)) return nullptr;
    auto source = std::unique_ptr<PortalKeyState>(new PortalKeyState(bus));
    source->registered_ = true;
    return source;
}

PortalKeyState::PortalKeyState(const QDBusConnection& bus) : bus_(bus) {
    registerTypes();
    clock_.start();
    deferred_.setSingleShot(true);
    connect(&deferred_, &QTimer::timeout, this, [this] {
        if (changedAt_ < tickAt_) return;   // a tick has read it meanwhile
        reportKeyEvent();
    });
    watcher_ = std::make_unique<QDBusServiceWatcher>(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty()) frontendGone();
                if (!newOwner.isEmpty()) frontendBack();
            });
    // The signals come as whole messages: their arguments are read here.
    for (const char* name : {"Activated", "Deactivated", "ShortcutsChanged"})
        bus_.connect(kService, kPath, kShortcuts, QString::fromLatin1(name), this, SLOT(signalled(QDBusMessage)));
}

PortalKeyState::~PortalKeyState() {
    if (!lost_) closeSession();
}

void PortalKeyState::bindShortcuts(const std::vector<Shortcut>& shortcuts) {
    wanted_ = shortcuts;
    if (lost_) return;   // bound when the frontend is back
    if (busy_) {
        again_ = true;
        return;
    }
    rebind();
}

void PortalKeyState::request(const QString& method, QList<QVariant> args, QVariantMap options,
                             std::function<void(uint, const QVariantMap&)> onResponse) {
    const QString token = QStringLiteral("vantrel%1").arg(++tokens_);
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    auto* pending = new PortalRequest(this, bus_, kPath + QStringLiteral("/request/") + sender + u'/' + token,
                                      std::move(onResponse));
    options.insert(QStringLiteral("handle_token"), token);
    args.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, method);
    call.setArguments(args);
    auto* watch = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAskTimeoutMs), pending);
    connect(watch, &QDBusPendingCallWatcher::finished, pending, [pending](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            std::fprintf(stderr, "%s: the shortcuts portal refused a request: %s\n", programName(),
                         qPrintable(reply.error().message()));
            pending->fail();
            return;
        }
        pending->moveTo(reply.value().path());
    });
}

void PortalKeyState::rebind() {
    again_ = false;
    closeSession();
    if (wanted_.empty()) {
        // Nothing to bind: closing the session unbound the old ones.
        bound_.clear();
        answered(QVariant(), false);
        if (tellBack_) {
            tellBack_ = false;
            if (listener_.back) listener_.back();
        }
        return;
    }
    busy_ = true;
    if (registered_) {
        createSession();
        return;
    }
    // A frontend that came back knows the caller no more: first the id.
    auto* watch = new QDBusPendingCallWatcher(bus_.asyncCall(registerCall(), kAskTimeoutMs), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (lost_) return;
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) logRegistration(reply.error());
        registered_ = true;
        createSession();
    });
}

namespace {

QVariant portalList(const std::vector<Shortcut>& shortcuts) {
    PortalShortcuts list;
    for (const Shortcut& s : shortcuts)
        list.append({str(s.id),
                     {{QStringLiteral("description"), str(s.description)},
                      {QStringLiteral("preferred_trigger"), str(s.trigger)}}});
    return QVariant::fromValue(list);
}

// GNOME 48.0 answers a bind that worked with 2: a list of shortcuts with
// triggers says what is bound, whatever the code.
bool bindTookEffect(uint code, const QVariantMap& results) {
    if (code == 0) return true;
    for (const PortalShortcut& s : unpack<PortalShortcuts>(results.value(QStringLiteral("shortcuts"))))
        if (!s.second.value(QStringLiteral("trigger_description")).toString().isEmpty()) return true;
    return false;
}

}  // namespace

void PortalKeyState::createSession(bool retry) {
    bound_ = wanted_;
    // A desktop may still hold a session of that name (its frontend went
    // away, or an earlier source went before its session was answered):
    // the second try takes a name of its own.
    const QString token = retry ? kSessionToken + QString::number(++retries_) : kSessionToken;
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), token}, {QStringLiteral("shortcuts"), portalList(bound_)}},
            [this, retry](uint code, const QVariantMap& results) {
                if (lost_) return;
                // The frontend of Debian 12 hands the handle over as a string.
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                session_ = handle.canConvert<QDBusObjectPath>() && handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                               ? handle.value<QDBusObjectPath>().path()
                               : handle.toString();
                if ((code != 0 || session_.isEmpty()) && !retry) {
                    session_.clear();
                    createSession(true);
                    return;
                }
                if (code != 0 || session_.isEmpty()) {
                    session_.clear();
                    busy_ = false;
                    lose("The desktop's shortcuts portal opened no session", false);
                    return;
                }
                bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(sessionClosed()));
                bindInSession();
            });
}

void PortalKeyState::bindInSession() {
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), portalList(bound_), QString()}, {},
            [this](uint code, const QVariantMap& results) {
                if (lost_) return;
                busy_ = false;
                // Cancelled or failed as a whole: nothing is bound.
                answered(bindTookEffect(code, results) ? results.value(QStringLiteral("shortcuts")) : QVariant(), false);
                if (tellBack_) {
                    tellBack_ = false;
                    if (listener_.back) listener_.back();
                }
                if (again_) rebind();
            });
}

void PortalKeyState::answered(const QVariant& shortcuts, bool changesOnly) {
    const auto given = unpack<PortalShortcuts>(shortcuts);
    if (!changesOnly) answers_.clear();
    for (const Shortcut& s : bound_) {
        auto answer = std::find_if(answers_.begin(), answers_.end(), [&](const ShortcutAnswer& a) { return a.id == s.id; });
        if (answer == answers_.end()) answer = answers_.insert(answers_.end(), {s.id, std::nullopt});
        for (const PortalShortcut& g : given) {
            if (g.first.toStdString() != s.id) continue;
            const QVariant trigger = g.second.value(QStringLiteral("trigger_description"));
            // Without a description the desktop bound what was asked; an
            // empty one means no key fires the shortcut.
            if (!trigger.isValid()) answer->trigger = s.trigger;
            else if (!trigger.toString().isEmpty()) answer->trigger = trigger.toString().toStdString();
            else answer->trigger.reset();
        }
    }
    if (listener_.answered) listener_.answered(answers_);
}

void PortalKeyState::closeSession() {
    // The old session's shortcuts go with it, and no Deactivated will come.
    releaseAll();
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(sessionClosed()));
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
    session_.clear();
}

void PortalKeyState::sessionClosed() {
    session_.clear();
    lose("The desktop closed the shortcuts session", false);
}

void PortalKeyState::frontendGone() {
    dropRequests();
    registered_ = false;
    lose("The desktop's shortcuts portal has gone", true);
}

void PortalKeyState::frontendBack() {
    if (!lost_ || !waiting_) return;
    std::fprintf(stderr, "%s: the desktop's shortcuts portal is back\n", programName());
    lost_ = false;
    busy_ = false;
    tellBack_ = true;
    rebind();
}

void PortalKeyState::dropRequests() {
    for (PortalRequest* r : findChildren<PortalRequest*>(Qt::FindDirectChildrenOnly)) r->drop();
    for (QDBusPendingCallWatcher* w : findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly)) {
        w->disconnect(this);
        w->deleteLater();
    }
}

void PortalKeyState::signalled(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || session_.isEmpty()) return;
    if (args[0].value<QDBusObjectPath>().path() != session_) return;
    if (message.member() == QLatin1String("ShortcutsChanged")) {
        if (!busy_) answered(args[1], true);   // only the changed ones are listed
        return;
    }
    const bool active = message.member() == QLatin1String("Activated");
    if (active || message.member() == QLatin1String("Deactivated")) setActive(args[1].toString(), active);
}

void PortalKeyState::setActive(const QString& id, bool active) {
    const auto shortcut = std::find_if(bound_.begin(), bound_.end(), [&](const Shortcut& s) { return str(s.id) == id; });
    if (shortcut == bound_.end()) return;   // not one of ours: a bounded map
    Hold& hold = holds_[id];
    hold.desktop = active;
    if (active) {
        hold.activatedAt = clock_.elapsed();
        if (hold.down) return;   // the desktop's key repeat
        hold.down = true;
        hold.seen = false;
    } else {
        // A press no tick has read yet stays down until one has.
        if (!hold.down || !hold.seen) return;
        hold.down = false;
    }
    holdsChanged();
    reportKeyEvent();
}

bool PortalKeyState::refresh() {
    const qint64 now = clock_.elapsed();
    tickAt_ = now;
    bool changed = false;
    for (auto& [id, hold] : holds_) {
        if (!hold.down) continue;
        if (hold.desktop && now - hold.activatedAt > kLongestHoldMs) {
            std::fprintf(stderr, "%s: no release came for %s within %d ms; its hold ends\n", programName(), qPrintable(id),
                         kLongestHoldMs);
            hold.desktop = false;
        }
        if (!hold.desktop && hold.seen) {
            hold.down = false;
            changed = true;
        } else {
            hold.seen = true;
        }
    }
    if (changed) {
        const qint64 before = changedAt_;
        holdsChanged();       // this very tick reads the release
        changedAt_ = before;  // and nothing more needs telling
    }
    // Only a tick that reads a shortcut down can run an entry.
    if (anyDown()) downTickAt_ = now;
    return changed;
}

bool PortalKeyState::anyDown() const {
    return std::any_of(holds_.begin(), holds_.end(), [](const auto& h) { return h.second.down; });
}

void PortalKeyState::holdsChanged() {
    words_.fill(0);
    for (const auto& [id, hold] : holds_) {
        if (!hold.down) continue;
        for (const Shortcut& s : bound_)
            if (str(s.id) == id)
                for (std::uint8_t vk : s.codes) words_[vk] = static_cast<short>(0x8000);
    }
    changedAt_ = clock_.elapsed();
}

void PortalKeyState::reportKeyEvent() {
    // The tick this event brings must not run an entry sooner than a beat
    // after the last tick that could.
    const qint64 now = clock_.elapsed();
    if (now - downTickAt_ < kBeatMs) {
        if (!deferred_.isActive()) deferred_.start(static_cast<int>(kBeatMs - (now - downTickAt_)));
        return;
    }
    deferred_.stop();
    keyEventArrived();
}

void PortalKeyState::releaseAll() {
    if (!anyDown()) {
        holds_.clear();
        return;
    }
    holds_.clear();
    holdsChanged();
    reportKeyEvent();
}

void PortalKeyState::lose(const std::string& why, bool waiting) {
    if (lost_) return;
    lost_ = true;
    waiting_ = waiting;
    busy_ = false;
    again_ = false;
    session_.clear();
    releaseAll();
    std::fprintf(stderr, "%s: %s\n", programName(), why.c_str());
    if (listener_.lost) listener_.lost(why);
}

#include "portalkeystate.moc"
