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
    PortalRequest(QDBusConnection bus, QString path, std::function<void(uint, const QVariantMap&)> done)
        : bus_(std::move(bus)), path_(std::move(path)), done_(std::move(done)) {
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
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail("the desktop offers no GlobalShortcuts portal (" + reply.errorMessage().toStdString() + ")");
    return true;
}

std::unique_ptr<PortalKeyState> PortalKeyState::open(const QDBusConnection& bus, std::string* whyNot) {
    if (!available(bus, whyNot)) return nullptr;
    return std::unique_ptr<PortalKeyState>(new PortalKeyState(bus));
}

PortalKeyState::PortalKeyState(const QDBusConnection& bus) : bus_(bus) {
    registerTypes();
    watcher_ = std::make_unique<QDBusServiceWatcher>(kService, bus_, QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { lose("The desktop's shortcuts portal has gone"); });
    // The signals come as whole messages: their arguments are read here.
    for (const char* name : {"Activated", "Deactivated", "ShortcutsChanged"})
        bus_.connect(kService, kPath, kShortcuts, QString::fromLatin1(name), this, SLOT(signalled(QDBusMessage)));
}

PortalKeyState::~PortalKeyState() {
    if (!lost_) closeSession();
}

void PortalKeyState::bindShortcuts(const std::vector<Shortcut>& shortcuts) {
    if (lost_) return;
    wanted_ = shortcuts;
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
    auto* pending = new PortalRequest(bus_, kPath + QStringLiteral("/request/") + sender + u'/' + token,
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
    busy_ = true;
    again_ = false;
    closeSession();
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), kSessionToken}},
            [this](uint code, const QVariantMap& results) {
                if (lost_) return;
                // The frontend of Debian 12 hands the handle over as a string.
                const QVariant handle = results.value(QStringLiteral("session_handle"));
                session_ = handle.canConvert<QDBusObjectPath>() && handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                               ? handle.value<QDBusObjectPath>().path()
                               : handle.toString();
                if (code != 0 || session_.isEmpty()) {
                    session_.clear();
                    busy_ = false;
                    lose("The desktop's shortcuts portal opened no session");
                    return;
                }
                bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(sessionClosed()));
                bindInSession();
            });
}

void PortalKeyState::bindInSession() {
    bound_ = wanted_;
    PortalShortcuts list;
    for (const Shortcut& s : bound_)
        list.append({str(s.id),
                     {{QStringLiteral("description"), str(s.description)},
                      {QStringLiteral("preferred_trigger"), str(s.trigger)}}});
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(list), QString()}, {},
            [this](uint code, const QVariantMap& results) {
                if (lost_) return;
                busy_ = false;
                // Cancelled or failed as a whole: nothing is bound.
                answered(code == 0 ? results.value(QStringLiteral("shortcuts")) : QVariant(), false);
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
    if (!active_.empty()) {
        // The old session's shortcuts go with it, and no Deactivated will come.
        active_.clear();
        words_.fill(0);
        keyEventArrived();
    }
    if (session_.isEmpty()) return;
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(sessionClosed()));
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
    session_.clear();
}

void PortalKeyState::sessionClosed() {
    session_.clear();
    lose("The desktop closed the shortcuts session");
}

void PortalKeyState::signalled(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2) return;
    if (args[0].value<QDBusObjectPath>().path() != session_) return;
    if (message.member() == QLatin1String("ShortcutsChanged")) {
        if (!busy_) answered(args[1], true);   // only the changed ones are listed
        return;
    }
    const bool active = message.member() == QLatin1String("Activated");
    if (active || message.member() == QLatin1String("Deactivated")) setActive(args[1].toString(), active);
}

void PortalKeyState::setActive(const QString& id, bool active) {
    if (active ? !active_.insert(id).second : active_.erase(id) == 0) return;
    words_.fill(0);
    for (const QString& held : active_)
        for (const Shortcut& s : bound_)
            if (str(s.id) == held)
                for (std::uint8_t vk : s.codes) words_[vk] = static_cast<short>(0x8000);
    keyEventArrived();
}

void PortalKeyState::lose(const std::string& why) {
    if (lost_) return;
    lost_ = true;
    busy_ = false;
    session_.clear();
    if (!active_.empty()) {
        active_.clear();
        words_.fill(0);
        keyEventArrived();
    }
    std::fprintf(stderr, "%s: %s\n", programName(), why.c_str());
    if (listener_.lost) listener_.lost(why);
}

#include "portalkeystate.moc"
