#include "session.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

std::function<void()>& endHandler() {
    static std::function<void()> current;
    return current;
}
std::function<void()>& saveHandler() {
    static std::function<void()> current;
    return current;
}

bool ending = false;  // the end has run: every later quit is part of it

void runEnd() {
    if (auto& current = endHandler()) {
        ending = true;
        auto f = std::move(current);
        current = nullptr;
        f();
    }
}

// A quit of the application (the session manager's "die" arrives as one)
// would otherwise close every window, and a main window's close asks its
// question: the session's end runs the exit without asking instead.
class QuitWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && (endHandler() || ending)) {
            runEnd();
            event->accept();
            return true;
        }
        return false;
    }
};

void wire() {
    static bool wired = false;
    if (wired || !QCoreApplication::instance()) return;
    wired = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    }
    if (signalPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
            char buffer[16];
            while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {}
            runEnd();
        });
    }
    app->installEventFilter(new QuitWatch(app));
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        // Never an end here: a logout can still be cancelled.
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui, [](QSessionManager&) {
            if (const auto& save = saveHandler()) save();
        });
    }
}

}  // namespace

void onSessionEnd(std::function<void()> onEnd) {
    // One handler at a time: a later call replaces the earlier one (the
    // program's own end until its main window takes over).
    endHandler() = std::move(onEnd);
    wire();
}

void onSessionSave(std::function<void()> onSave) {
    saveHandler() = std::move(onSave);
    wire();
}
