#include "programmain.h"

#include "desktop.h"
#include "version.h"

#include <QIcon>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The platforms Qt will try, as -platform or QT_QPA_PLATFORM names them
// ("wayland;xcb"); empty: the session's own.
QString platformsAsked(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

// Whether the X server DISPLAY names answers (Qt would abort otherwise).
bool x11Answers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

// Whether the compositor's socket WAYLAND_DISPLAY names (a path, or a name
// in XDG_RUNTIME_DIR) takes a connection.
bool waylandAnswers() {
    std::string path = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    if (path.front() != '/') path = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + '/' + path;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

enum class Session { found, none, unreachable };

Session sessionFound(const QString& platforms) {
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    bool named = false;
    const auto reachable = [&](bool isX11) {
        named = true;
        return isX11 ? x11Answers() : waylandAnswers();
    };
    if (platforms.isEmpty()) {
        if ((wayland && reachable(false)) || (x11 && reachable(true))) return Session::found;
        return named ? Session::unreachable : Session::none;
    }
    for (const QString& platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        if (name == QLatin1String("xcb")) {
            if (x11 && reachable(true)) return Session::found;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland && reachable(false)) return Session::found;
        } else {
            return Session::found;  // offscreen, vnc, eglfs, ...: no session needed
        }
    }
    return named ? Session::unreachable : Session::none;
}

}  // namespace

QString suiteVersion() { return QString::fromStdString(suite::fullVersion()); }

Program::SessionCheck::SessionCheck(int argc, char** argv) {
    // Before Qt starts a thread: no lookup of a program name may search the
    // folder the program runs in.
    keepPathFromWorkingFolder();
    const Session session = sessionFound(platformsAsked(argc, argv));
    if (session == Session::found) return;
    const char* name = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    name = name ? name + 1 : (argc > 0 ? argv[0] : "program");
    if (session == Session::none) {
        std::fprintf(stderr,
                     "%s: needs a graphical session (X11 or Wayland): start it from the desktop, "
                     "or set DISPLAY or WAYLAND_DISPLAY.\n",
                     name);
    } else {
        const QByteArray x11 = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "%s: needs a graphical session (X11 or Wayland): no display answers at%s%s%s%s.\n",
                     name, x11.isEmpty() ? "" : " DISPLAY=", x11.constData(),
                     wayland.isEmpty() ? "" : " WAYLAND_DISPLAY=", wayland.constData());
    }
    std::exit(1);
}

Program::Program(int& argc, char** argv, const ProgramIdentity& identity) : session_(argc, argv), app_(argc, argv) {
    // Libraries write to sockets (OpenSSL, the portal's D-Bus): a peer that
    // hangs up must end that write with EPIPE, not the program.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setOrganizationName(QString::fromLatin1(kOrganisation));
    QApplication::setApplicationName(identity.name);
    QApplication::setApplicationVersion(suiteVersion());
    QApplication::setDesktopFileName(identity.desktopFile);
    if (!identity.icon.isEmpty()) QApplication::setWindowIcon(QIcon(identity.icon));
    QApplication::setQuitOnLastWindowClosed(false);
    // Until a main window takes the end over (endWith), a session that ends
    // (at a login, say) ends every loop and the program with it.
    onSessionEnd([this] { finish(); });
}

bool Program::anotherCopyRuns(const QString& lockName) {
    instance_ = std::make_unique<SingleInstance>(lockName);
    return !instance_->acquire();
}

void Program::finish() {
    ended_ = true;
    // exit(), unlike quit(), also ends a message's own loop, and works
    // before the main loop has started.
    QCoreApplication::exit(0);
}

bool Program::hasEnded() {
    // An ended() sent while a start-up message was open is still queued.
    QCoreApplication::sendPostedEvents();
    return ended_;
}

int Program::run() { return hasEnded() ? 0 : QApplication::exec(); }
