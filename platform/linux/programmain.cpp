#include "programmain.h"

#include "version.h"

#include <QIcon>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The platforms Qt will try, as -platform or QT_QPA_PLATFORM names them
// ("wayland;xcb"); empty: the session's own.
QString platformsAsked(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool displayFound(const QString& platforms) {
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platforms.isEmpty()) return x11 || wayland;
    for (const QString& platform : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        if (name == QLatin1String("xcb")) {
            if (x11) return true;
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland) return true;
        } else {
            return true;  // offscreen, vnc, eglfs, ...: no session needed
        }
    }
    return false;
}

}  // namespace

QString suiteVersion() { return QString::fromStdString(suite::fullVersion()); }

Program::SessionCheck::SessionCheck(int argc, char** argv) {
    if (displayFound(platformsAsked(argc, argv))) return;
    const char* name = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    name = name ? name + 1 : (argc > 0 ? argv[0] : "program");
    std::fprintf(stderr,
                 "%s: needs a graphical session (X11 or Wayland): start it from the desktop, "
                 "or set DISPLAY or WAYLAND_DISPLAY.\n",
                 name);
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
