#include "programmain.h"

#include <QIcon>

#if !defined(SUITE_VERSION_MAJOR) || !defined(SUITE_VERSION_MINOR) || !defined(SUITE_VERSION_REVISION)
#error "the suite's version must come from the build"
#endif

QString suiteVersion() {
    return QStringLiteral("%1.%2.%3").arg(SUITE_VERSION_MAJOR).arg(SUITE_VERSION_MINOR).arg(SUITE_VERSION_REVISION);
}

Program::Program(int& argc, char** argv, const ProgramIdentity& identity) : app_(argc, argv) {
    QApplication::setOrganizationName(QString::fromLatin1(kOrganisation));
    QApplication::setApplicationName(identity.name);
    QApplication::setApplicationVersion(suiteVersion());
    QApplication::setDesktopFileName(identity.desktopFile);
    if (!identity.icon.isEmpty()) QApplication::setWindowIcon(QIcon(identity.icon));
    QApplication::setQuitOnLastWindowClosed(false);
}

bool Program::anotherCopyRuns(const QString& lockName) {
    instance_ = std::make_unique<SingleInstance>(lockName);
    return !instance_->acquire();
}

bool Program::hasEnded() {
    // An ended() sent while a start-up message was open is still queued.
    QCoreApplication::sendPostedEvents();
    return ended_;
}

int Program::run() { return hasEnded() ? 0 : QApplication::exec(); }
