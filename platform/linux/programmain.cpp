#include "programmain.h"

#include "version.h"

#include <QIcon>

QString suiteVersion() { return QString::fromStdString(suite::fullVersion()); }

Program::Program(int& argc, char** argv, const ProgramIdentity& identity) : app_(argc, argv) {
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
