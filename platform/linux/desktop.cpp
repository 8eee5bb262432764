// GIO first: its headers use the word Qt defines as a keyword.
#include <gio/gio.h>
#undef signals

#include "desktop.h"

#include <algorithm>
#include <csignal>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Collects a started program's exit status once it ends, so it leaves no
// zombie behind: through a pidfd the event loop watches, or, where the
// kernel has none, a thread that waits.
void reapWhenDone(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 || !QCoreApplication::instance()) {
        if (fd >= 0) ::close(fd);
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
        return;
    }
    auto* ended = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(ended, &QSocketNotifier::activated, ended, [ended, pid, fd] {
        ::waitpid(pid, nullptr, WNOHANG);
        ::close(fd);
        ended->deleteLater();
    });
}

}  // namespace

bool LinuxDesktop::startProgram(const QString& program, const QStringList& arguments,
                                const QString& workingFolder) {
    if (program.isEmpty()) return false;
    // posix_spawn, not fork: a fork copies the whole program's page tables,
    // milliseconds a hotkey would wait for its program. The program gets a
    // session of its own (as a detached start gives it), the default signal
    // dispositions and an empty signal mask, whatever this thread has.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return false;
    reapWhenDone(pid);
    return true;
}

bool LinuxDesktop::open(const QString& target, const QString& workingFolder) {
    if (target.isEmpty()) return false;
    // An address with a scheme (mailto:, http:, ...) is never looked up as a
    // local file, so no file in the working folder can stand in for it.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch() && !target.startsWith(QLatin1String("file:"))) {
        QUrl url(target);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    const QString local = target.startsWith(QLatin1String("file://")) ? QUrl(target).toLocalFile() : target;
    QFileInfo info(local);
    if (info.isFile() && info.isExecutable() && !info.fileName().endsWith(QLatin1String(".desktop")))
        return startProgram(info.absoluteFilePath(), {}, workingFolder);
    if (info.isFile() && info.fileName().endsWith(QLatin1String(".desktop"))) {
        // Launch the entry as the desktop would: gio knows field codes and
        // Terminal=; without it, Exec= is split into words and started directly.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (!gio.isEmpty())
            return startProgram(gio, {QStringLiteral("launch"), info.absoluteFilePath()}, workingFolder);
        QSettings entry(info.absoluteFilePath(), QSettings::IniFormat);
        QString exec = entry.value(QStringLiteral("Desktop Entry/Exec")).toString();
        QStringList words = QProcess::splitCommand(exec);
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [](const QString& w) { return w.startsWith('%'); }),
                    words.end());
        if (words.isEmpty()) return false;
        QString program = words.takeFirst();
        return startProgram(program, words, workingFolder);
    }
    QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

QString LinuxDesktop::findProgram(const QStringList& candidates) const {
    for (const QString& candidate : candidates)
        if (!QStandardPaths::findExecutable(candidate).isEmpty()) return candidate;
    return {};
}

Desktop::Handed LinuxDesktop::openWithSchemeHandler(const QString& uri) {
    const QByteArray address = uri.toUtf8();
    char* scheme = g_uri_parse_scheme(address.constData());
    if (!scheme) return Handed::Failed;
    // The default for x-scheme-handler/<scheme>, or else the first
    // application that says it takes it, as the desktop's own "open" does.
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme);
    g_free(scheme);
    if (!app) return Handed::NoHandler;
    GList uris{};
    uris.data = const_cast<char*>(address.constData());
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_uris(app, &uris, nullptr, &error);
    if (error) {
        qWarning("Could not start %s: %s", g_app_info_get_name(app), error->message);
        g_error_free(error);
    }
    g_object_unref(app);
    return launched ? Handed::Opened : Handed::Failed;
}
